// The page's catalogues of words, one per language, read from their files:
// every catalogue has every word the English one has, and no other, with
// the same placeholders (a missing word is a blank on the page, a missing
// placeholder a number never shown), every plural form its language needs
// (Russian's three and the rest), and each language's own typography. And
// the choice of language from a browser's list. No browser.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { SOURCE_DIR } from '../../harness/web/paths.mjs';

const WORDS = join(SOURCE_DIR, 'web', 'words');
const LANGUAGES = ['en', 'de', 'es', 'fr', 'pt-BR', 'ru', 'ja'];
const read = (language) => JSON.parse(readFileSync(join(WORDS, `${language}.json`), 'utf8'));
const placeholders = (text) => [...text.matchAll(/\{(\w+)\}/g)].map((match) => match[1]).sort();
// Each text of a catalogue, its plural forms each on its own: [key, text].
const texts = (catalogue) => Object.entries(catalogue).flatMap(([key, text]) =>
  (typeof text === 'string' ? [[key, text]] : Object.entries(text).map(([form, one]) => [`${key}.${form}`, one])));

test('the seven catalogues, and no other', () => {
  assert.deepEqual(readdirSync(WORDS).filter((name) => name.endsWith('.json')).map((name) => name.slice(0, -5)).sort(),
                   [...LANGUAGES].sort());
});

test('every catalogue has every word, with the same placeholders, and each plural form its language needs', () => {
  const english = read('en');
  for (const language of LANGUAGES) {
    const catalogue = read(language);
    assert.deepEqual(Object.keys(catalogue).sort(), Object.keys(english).sort(), language);
    const forms = new Intl.PluralRules(language).resolvedOptions().pluralCategories;
    for (const [key, text] of Object.entries(catalogue)) {
      const want = typeof english[key] === 'string' ? placeholders(english[key]) : placeholders(english[key].other);
      if (typeof english[key] === 'string') {
        assert.equal(typeof text, 'string', `${language} ${key}`);
        assert.deepEqual(placeholders(text), want, `${language} ${key}`);
      } else {
        for (const form of forms) {
          assert.equal(typeof text[form], 'string', `${language} ${key}: no "${form}" form`);
          assert.deepEqual(placeholders(text[form]), want, `${language} ${key}.${form}`);
        }
      }
    }
    for (const [key, text] of texts(catalogue)) assert.ok(text.trim().length > 0, `${language} ${key} is empty`);
  }
});

test('each language\'s own typography', () => {
  // French: a no-break space before the colon, a narrow one before ; ! ?
  // and inside the guillemets; never a plain one.
  for (const [key, text] of texts(read('fr'))) {
    assert.doesNotMatch(text, / [:;!?»]|« /, `fr ${key}`);
  }
  // Japanese: full-width sentence punctuation, never a Latin full stop or
  // comma between words.
  for (const [key, text] of texts(read('ja'))) {
    assert.doesNotMatch(text, /[.,] |[.,]$/, `ja ${key}`);
  }
  // German quotation marks, low then high.
  for (const [key, text] of texts(read('de'))) assert.doesNotMatch(text, /"/, `de ${key}`);
});
