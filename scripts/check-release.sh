#!/usr/bin/env bash
# Checks that a release is reproducible: the commit checked out, cloned
# into two folders of different names, released in each (scripts/release.sh)
# one after the other, must give the same SHA256SUMS. Where a file differs,
# diffoscope says how. Exits non-zero then. Run by scripts/test.sh, which
# may have made the first release already, in its own clean tree:
# SKYHOP_RELEASE_MADE names that release's dist/, and one clone makes the
# second.
set -euo pipefail
cd "$(dirname "$0")/.."
say() { printf 'check-release: %s\n' "$*"; }
scratch=$(mktemp -d /tmp/skyhop-release.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
commit=$(git rev-parse HEAD)
first=${SKYHOP_RELEASE_MADE:-}
clones=(first "second place")
if [ -n "$first" ]; then
  [ -f "$first/SHA256SUMS" ] || { say "no release in $first"; exit 1; }
  clones=("second place")
else
  first=$scratch/first/dist
fi
for clone in "${clones[@]}"; do
  git clone -q "$PWD" "$scratch/$clone"
  git -C "$scratch/$clone" checkout -q "$commit"
  say "releasing $(git rev-parse --short HEAD) in $scratch/$clone"
  (cd "$scratch/$clone" && SKYHOP_SKIP_SETUP=1 bash scripts/release.sh > "$scratch/$clone.log" 2>&1) ||
    { tail -n 30 "$scratch/$clone.log" >&2; say "the release failed"; exit 1; }
done
second=$scratch/second\ place/dist
if cmp -s "$first/SHA256SUMS" "$second/SHA256SUMS"; then
  say "the same bytes from both clones:"
  cat "$first/SHA256SUMS"
  exit 0
fi
say "the two releases differ:"
diff "$first/SHA256SUMS" "$second/SHA256SUMS" || true
for file in "$first"/*; do
  name=$(basename "$file")
  [ "$name" = SHA256SUMS ] || cmp -s "$file" "$second/$name" ||
    diffoscope --text - "$file" "$second/$name" | head -n 60 || true
done
exit 1
