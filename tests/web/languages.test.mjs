// The page in the player's language: in Chromium, for each of the seven,
// with the browser set to it, the document's language, its messages, what
// it says in each state and the controls' names, all from that language's
// catalogue (web/words/), numbers and percentages as that language writes
// them, and axe-core content; the language picked from the browser's list,
// with its fallbacks; the longest languages on a phone held upright and
// sideways and in the desktop window, nothing wider or taller than the
// screen. In Firefox ESR and WebKitGTK, German and Japanese.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { PHONE, openGame } from '../../harness/web/chromium.mjs';
import { SOURCE_DIR } from '../../harness/web/paths.mjs';
import { serve } from '../../harness/web/server.mjs';
import { launchEngine, tappedSite } from './engines.mjs';
import { playground } from './fixture.mjs';

const ground = playground();
const LOAD_WITHIN = 60000;  // ms: a first visit in another engine compiles everything cold

const LANGUAGES = { en: 'en-US', de: 'de-DE', es: 'es-ES', fr: 'fr-FR', 'pt-BR': 'pt-BR', ru: 'ru-RU', ja: 'ja-JP' };
const catalogue = (language) => JSON.parse(readFileSync(join(SOURCE_DIR, 'web', 'words', `${language}.json`), 'utf8'));

// A language's words as the page should put them: its catalogue's text,
// placeholders filled, numbers and plural forms as Intl gives them.
function wordsOf(language) {
  const words = catalogue(language);
  const plural = new Intl.PluralRules(language);
  const number = new Intl.NumberFormat(language);
  const percent = new Intl.NumberFormat(language, { style: 'percent' });
  const word = (key, values = {}) => {
    let text = words[key];
    if (typeof text === 'object') text = text[plural.select(values.count)] ?? text.other;
    return text.replace(/\{(\w+)\}/g, (_, name) =>
      (typeof values[name] === 'number' ? number.format(values[name]) : values[name]));
  };
  return { word, percent: (share) => percent.format(share) };
}

// What a player and a screen reader get of the page now.
const reading = (game) => game.evaluate(() => {
  const text = (id) => {
    const element = document.getElementById(id);
    return element && element.checkVisibility() ? element.textContent : null;
  };
  const label = (id) => document.getElementById(id).getAttribute('aria-label');
  return {
    lang: document.documentElement.lang,
    message: text('message'),
    said: document.getElementById('announce').textContent,
    result: text('result'),
    help: document.getElementById('help').textContent,
    turn: document.getElementById('turn').textContent,
    names: [label('canvas'), label('mute'), label('guide'), label('fullscreen'),
      document.getElementById('speed').textContent, document.getElementById('fly-again').textContent],
  };
});

describe('each language in Chromium', () => {
  for (const [language, locale] of Object.entries(LANGUAGES)) {
    test(`${language}: the page wholly in it, each state said in it, axe-core content`, async () => {
      const { word, percent } = wordsOf(language);
      const game = await openGame(ground.browser, ground.site.url, { locale });
      await game.waitForMessage(word('start'));
      const ready = await reading(game);
      assert.deepEqual(ready, {
        lang: language,
        message: word('start'),
        said: word('readySaid', { start: word('start'), best: '' }),
        result: null,
        help: word('help'),
        turn: word('turn'),
        names: [word('canvas'), word('mute'), word('guide'), word('fullscreen'),
          word('speedLabel') + percent(1), word('flyAgain')],
      });
      assert.deepEqual(await game.audit(), []);
      const said = async () => (await reading(game)).said;
      await game.page.keyboard.press('KeyS');
      assert.equal(await said(), word('speed', { speed: percent(0.9) }));
      for (let step = 0; step < 5; ++step) await game.page.keyboard.press('KeyS');  // back to 100 %
      await game.page.keyboard.press('KeyM');
      assert.equal(await said(), word('muted'));
      await game.page.keyboard.press('KeyG');
      assert.equal(await said(), word('guideOn'));
      await game.page.keyboard.press('KeyG');
      // Playing, paused (the page's keys sent together: the round of one
      // press is over in a second), and over.
      await game.page.keyboard.press('Space');
      await game.page.keyboard.press('KeyP');
      await game.waitForState('paused');
      assert.equal(await said(), word('pausedSaid', { goOn: word('goOn') }));
      assert.equal((await reading(game)).message, word('goOn'));
      await game.page.keyboard.press('KeyP');
      await game.waitForState('playing');
      assert.equal(await said(), word('playingSaid'));
      await game.crash();
      const over = await reading(game);
      assert.equal(over.said, word('overSaid', { columns: word('columns', { count: 0 }), best: '' }));
      assert.equal(over.result, word('columns', { count: 0 }));
      assert.deepEqual(await game.audit(), []);
      assert.deepEqual(await game.errors(), []);
      await game.close();
    });
  }
});

describe('the language picked from the browser\'s list', () => {
  const cases = [
    ['a regional variant takes its language', ['de-AT', 'de'], 'de'],
    ['any Portuguese is the Brazilian one', ['pt-PT', 'pt'], 'pt-BR'],
    ['the first the page has', ['ko-KR', 'ko', 'fr-CH', 'en'], 'fr'],
    ['none it has: English', ['ko-KR', 'ko'], 'en'],
  ];
  for (const [name, languages, picked] of cases) {
    test(`${name}: ${languages.join(', ')} gives ${picked}`, async () => {
      const listed = { content: `Object.defineProperty(navigator, 'languages', { get: () => ${JSON.stringify(languages)} });` };
      const game = await openGame(ground.browser, ground.site.url, { locale: languages[0], initScripts: [listed] });
      const { word } = wordsOf(picked);
      await game.waitForMessage(word('start'));
      assert.equal((await reading(game)).lang, picked);
      await game.close();
    });
  }
});

// The page's letter keys where the keyboard is not an English one: the
// letter the player's key types counts (a French keyboard's M is where the
// English one has ";"), and where the letters are not Latin, the key in
// the English letter's place (a Russian keyboard's M types "ь"). Real key
// events, as the browser gets them from such a keyboard.
describe('the letter keys on other keyboards', () => {
  const cases = [
    ['French: M where the English ";" is', 'fr-FR', { key: 'm', code: 'Semicolon', keyCode: 77 }, 'muted'],
    ['French: G in its English place', 'fr-FR', { key: 'g', code: 'KeyG', keyCode: 71 }, 'guideOn'],
    ['Russian: the M key, which types "ь"', 'ru-RU', { key: 'ь', code: 'KeyM', keyCode: 77 }, 'muted'],
    ['Russian: the S key, which types "ы"', 'ru-RU', { key: 'ы', code: 'KeyS', keyCode: 83 }, 'speed'],
    ['French: the key in the English M\'s place, which types ","', 'fr-FR', { key: ',', code: 'KeyM', keyCode: 188 },
     null],
  ];
  for (const [name, locale, { key, code, keyCode }, told] of cases) {
    test(name, async () => {
      const language = locale.split('-')[0];
      const { word, percent } = wordsOf(language);
      const game = await openGame(ground.browser, ground.site.url, { locale });
      await game.waitForMessage(word('start'));
      const cdp = await game.page.context().newCDPSession(game.page);
      for (const type of ['keyDown', 'keyUp']) {
        await cdp.send('Input.dispatchKeyEvent', { type, key, code, text: type === 'keyDown' ? key : undefined,
                                                   windowsVirtualKeyCode: keyCode, nativeVirtualKeyCode: keyCode });
      }
      // null: the key did nothing, and the ready message stands.
      const want = told === null ? word('readySaid', { start: word('start'), best: '' })
        : told === 'speed' ? word('speed', { speed: percent(0.9) }) : word(told);
      assert.equal((await reading(game)).said, want);
      await game.close();
    });
  }
});

// The languages whose words run longest on the page.
const LONGEST = Object.keys(LANGUAGES).map((language) => {
  const words = catalogue(language);
  return [language, ['start', 'goOn', 'help', 'flyAgain', 'readySaid'].reduce((sum, key) => sum + words[key].length, 0)];
}).sort((a, b) => b[1] - a[1]).slice(0, 3).map(([language]) => language);

// Every element the page shows, against the screen: those running off it
// on any side, text that overflows its own box, and the count or the
// result over a control.
const overflowing = (game) => game.evaluate(() => {
  const wrong = [];
  const meets = (a, b) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
  for (const words of ['count', 'result']) {
    const element = document.getElementById(words);
    if (!element.checkVisibility()) continue;
    for (const button of document.querySelectorAll('button')) {
      if (button.checkVisibility() && meets(element.getBoundingClientRect(), button.getBoundingClientRect())) {
        wrong.push(`${words} covers ${button.id}`);
      }
    }
  }
  for (const element of document.querySelectorAll('body *')) {
    if (!element.checkVisibility() || element.closest('.unseen')) continue;
    const box = element.getBoundingClientRect();
    if (box.width === 0 || box.height === 0) continue;
    const name = element.id || element.tagName.toLowerCase();
    if (box.left < -0.5 || box.right > innerWidth + 0.5 || box.top < -0.5 || box.bottom > innerHeight + 0.5) {
      wrong.push(`${name} runs off the screen`);
    }
    if (element.scrollWidth > element.clientWidth + 1 && getComputedStyle(element).overflowX !== 'hidden') {
      wrong.push(`${name} overflows its box`);
    }
  }
  if (document.documentElement.scrollWidth > innerWidth) wrong.push('the page is wider than the screen');
  return wrong;
});

// A small phone held upright and sideways, and the desktop game's window.
const SCREENS = [
  ['a phone held upright', { ...PHONE, viewport: { width: 360, height: 740 } }],
  ['a phone held sideways', { ...PHONE, viewport: { width: 740, height: 360 } }],
  ['the desktop window', { viewport: { width: 1280, height: 720 } }],
];

const KEPT_BEST = 12;

describe('the longest languages on a phone and on the desktop', () => {
  for (const language of LONGEST) {
    for (const [screen, options] of SCREENS) {
      test(`${language}, ${screen}: nothing off the screen, in each state`, async () => {
        const { word } = wordsOf(language);
        // A best kept from an earlier visit, so that the result line
        // holds the count and the best, as long as it gets.
        const kept = { content: `localStorage.setItem('skyhop.best.100', '${KEPT_BEST}');` };
        const game = await openGame(ground.browser, ground.site.url,
                                    { ...options, locale: LANGUAGES[language], initScripts: [kept] });
        await game.waitForMessage(word('start'));
        assert.equal(await game.evaluate(() => document.getElementById('result').textContent),
                     word('best', { count: KEPT_BEST }));
        assert.deepEqual(await overflowing(game), [], 'ready');
        await game.page.keyboard.press('Space');
        await game.page.keyboard.press('KeyP');
        await game.waitForState('paused');
        assert.deepEqual(await overflowing(game), [], 'paused');
        await game.page.keyboard.press('KeyP');
        await game.crash();
        assert.equal(await game.evaluate(() => document.getElementById('result').textContent),
                     word('overShown', { columns: word('columns', { count: 0 }), best: word('best', { count: KEPT_BEST }) }));
        assert.deepEqual(await overflowing(game), [], 'over');
        await game.close();
      });
    }
  }
});

// The other engines, German and Japanese: a browser set to the language
// gets the page in it.
let tapped;
before(() => { tapped = tappedSite(); });
after(() => tapped?.remove());
for (const name of ['firefox', 'webkit']) {
  for (const language of ['de', 'ja']) {
    describe(`${language} in ${name}`, () => {
      let engine, site;
      before(async () => {
        site = await serve(tapped.root);
        engine = await launchEngine(name, { language: LANGUAGES[language] });
      });
      after(async () => {
        await engine?.close();
        await site?.close();
      });
      test('the page in it, and what it says of the states', async () => {
        const { word, percent } = wordsOf(language);
        const tab = await engine.open(site.url);
        try {
          await tab.waitForMessage(word('start'), LOAD_WITHIN);
          const ready = await reading(tab);
          assert.equal(ready.lang, language);
          assert.equal(ready.said, word('readySaid', { start: word('start'), best: '' }));
          assert.deepEqual(ready.names.slice(1, 5), [word('mute'), word('guide'), word('fullscreen'),
            word('speedLabel') + percent(1)]);
          await tab.crash();
          assert.equal((await reading(tab)).said, word('overSaid', { columns: word('columns', { count: 0 }), best: '' }));
          assert.deepEqual(await tab.audit(), []);
          assert.deepEqual(await tab.errors(), []);
        } finally {
          await tab.close();
        }
      });
    });
  }
}
