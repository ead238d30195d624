// words.js - the page's words in the player's language. Each language's
// words are a catalogue of their own (web/words/LANGUAGE.json), all of
// them bundled into page.js at build time, as text: the page asks for
// nothing more before it can speak, they work offline with it, and only
// the player's is parsed. The language is the first in the browser's list
// (navigator.languages) that the page has; a regional variant takes its
// language (de-AT is German), and any Portuguese is the Brazilian one;
// anything else gets English. Numbers, percentages and plural forms come
// from Intl, in that language. The bottom of the page's modules with
// game.js: it imports none of them.
import de from '../words/de.json';
import en from '../words/en.json';
import es from '../words/es.json';
import fr from '../words/fr.json';
import ja from '../words/ja.json';
import ptBR from '../words/pt-BR.json';
import ru from '../words/ru.json';

// Each catalogue comes in as its file's text (the site bundles the files
// so): only the player's is parsed.
const CATALOGUES = { en, de, es, fr, 'pt-BR': ptBR, ru, ja };
const FALLBACK = 'en';
// A language the page has no catalogue of by its own tag, but by another's.
const SAME_AS = { pt: 'pt-BR' };

// The first of the preferred languages (BCP 47 tags) the page has.
function pickLanguage(preferred) {
  for (const tag of preferred ?? []) {
    const language = String(tag).split('-')[0].toLowerCase();
    const found = Object.keys(CATALOGUES).find((have) => have.toLowerCase() === String(tag).toLowerCase()) ??
      SAME_AS[language] ?? (CATALOGUES[language] ? language : null);
    if (found) return found;
  }
  return FALLBACK;
}

export const lang = pickLanguage(navigator.languages?.length ? navigator.languages : [navigator.language]);
const catalogue = JSON.parse(CATALOGUES[lang]);
// Made at their first use: the first number format a page makes costs a
// tenth of a second on a slow phone, and the page's start (page.js) has
// set the game's files loading by then.
let plurals = null, numbers = null, percents = null;

const number = (value) => (numbers ??= new Intl.NumberFormat(lang)).format(value);
// A share (0.8) as this language writes a percentage ("80 %" in French).
export const percent = (share) => (percents ??= new Intl.NumberFormat(lang, { style: 'percent' })).format(share);

// A text of the catalogue with its {placeholders} filled in: numbers as
// this language writes them, text as it is. A text with plural forms takes
// the one for values.count.
export function word(key, values = {}) {
  let text = catalogue[key];
  if (typeof text === 'object') text = text[(plurals ??= new Intl.PluralRules(lang)).select(values.count)] ?? text.other;
  return text.replace(/\{(\w+)\}/g, (_, name) =>
    (typeof values[name] === 'number' ? number(values[name]) : values[name]));
}

// The page's own texts in index.html (each names its word: data-word for
// its text, data-word-label for its name to screen readers,
// data-word-content for a meta element's), and the document's language.
export function translateDocument() {
  document.documentElement.lang = lang;
  for (const element of document.querySelectorAll('[data-word]')) element.textContent = word(element.dataset.word);
  for (const element of document.querySelectorAll('[data-word-label]')) {
    element.setAttribute('aria-label', word(element.dataset.wordLabel));
  }
  for (const element of document.querySelectorAll('[data-word-content]')) {
    element.setAttribute('content', word(element.dataset.wordContent));
  }
}
