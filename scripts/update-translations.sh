#!/usr/bin/env bash
# Brings the menu entry's and the metainfo's translations up to date with
# their English: po/skyhop.pot made afresh from the two templates in
# packaging/, and every language's po/LANGUAGE.po merged with it (new or
# changed texts come in untranslated or fuzzy, for a translator to finish).
#   scripts/update-translations.sh             the .pot and every .po
#   scripts/update-translations.sh --pot FILE  only the template the English
#                                              gives now, into FILE
# The build merges the .po files into the files it installs (msgfmt);
# the Translations test in tests/integration/test_install.py (which makes
# the template with --pot) fails while the .pot is behind the templates or
# a .po is unfinished. Needs gettext, and appstream for the metainfo's ITS
# rules (gettext's own older copy knows no keywords).
set -euo pipefail
die() { printf 'update-translations: error: %s\n' "$*" >&2; exit 1; }
only_pot=""
if [ "${1:-}" = --pot ]; then
  [ -n "${2:-}" ] || die "--pot needs a file to write"
  only_pot=$(realpath -m -- "$2")  # before the cd: a path from where it was called
fi
cd "$(dirname "$0")/.."
APP_ID=org.example.skyhop
ITS=/usr/share/gettext/its/metainfo.its
[ -f "$ITS" ] || die "no $ITS: install appstream (scripts/setup.sh does)"

# The template the English sources give now, into $1.
make_pot() {
  local pot=$1
  xgettext --language=Desktop -k -kName -kGenericName -kComment -kKeywords --omit-header --sort-by-file \
    -o "$pot.desktop" "packaging/$APP_ID.desktop.in"
  xgettext --its="$ITS" --omit-header --sort-by-file -o "$pot.metainfo" "packaging/$APP_ID.metainfo.xml.in"
  msgcat --sort-by-file --use-first -o "$pot" "$pot.desktop" "$pot.metainfo"
  rm -f "$pot.desktop" "$pot.metainfo"
}

if [ -n "$only_pot" ]; then
  make_pot "$only_pot"
  exit 0
fi
pot=po/skyhop.pot
make_pot "$pot"
for language in $(cat po/LINGUAS); do
  if [ -f "po/$language.po" ]; then
    msgmerge --quiet --update --backup=none --no-fuzzy-matching --sort-by-file "po/$language.po" "$pot"
  else
    msginit --no-translator --locale="$language" --input="$pot" --output-file="po/$language.po"
  fi
done
echo "update-translations: $pot and po/*.po up to date"
