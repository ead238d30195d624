#!/usr/bin/env bash
# Brings the menu entry's and the metainfo's translations up to date with
# their English: po/skyhop.pot made afresh from the two templates in
# packaging/, and every language's po/LANGUAGE.po merged with it (new or
# changed texts come in untranslated or fuzzy, for a translator to finish).
# The build merges the .po files into the files it installs (msgfmt);
# the Translations test in tests/integration/test_install.py fails while
# the .pot is behind the templates or a .po is unfinished. Needs gettext.
set -euo pipefail
cd "$(dirname "$0")/.."
APP_ID=org.example.skyhop
pot=po/skyhop.pot
xgettext --language=Desktop -k -kName -kGenericName -kComment -kKeywords --omit-header --sort-by-file \
  -o "$pot.desktop" "packaging/$APP_ID.desktop.in"
xgettext --its=/usr/share/gettext/its/metainfo.its --omit-header --sort-by-file \
  -o "$pot.metainfo" "packaging/$APP_ID.metainfo.xml.in"
msgcat --sort-by-file --use-first -o "$pot" "$pot.desktop" "$pot.metainfo"
rm -f "$pot.desktop" "$pot.metainfo"
for language in $(cat po/LINGUAS); do
  if [ -f "po/$language.po" ]; then
    msgmerge --quiet --update --backup=none --no-fuzzy-matching --sort-by-file "po/$language.po" "$pot"
  else
    msginit --no-translator --locale="$language" --input="$pot" --output-file="po/$language.po"
  fi
done
echo "update-translations: $pot and po/*.po up to date"
