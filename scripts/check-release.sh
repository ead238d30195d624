#!/usr/bin/env bash
# Checks that a release is reproducible: the commit checked out, cloned
# into two folders of different names, released in each (scripts/release.sh)
# one after the other, must give the same SHA256SUMS. Where a file differs,
# diffoscope says how. Exits non-zero then. Run by scripts/test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
say() { printf 'check-release: %s\n' "$*"; }
scratch=$(mktemp -d /tmp/skyhop-release.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
commit=$(git rev-parse HEAD)
for clone in first "second place"; do
  git clone -q "$PWD" "$scratch/$clone"
  git -C "$scratch/$clone" checkout -q "$commit"
  say "releasing $(git rev-parse --short HEAD) in $scratch/$clone"
  (cd "$scratch/$clone" && SKYHOP_SKIP_SETUP=1 bash scripts/release.sh > "$scratch/$clone.log" 2>&1) ||
    { tail -n 30 "$scratch/$clone.log" >&2; say "the release failed"; exit 1; }
done
if cmp -s "$scratch/first/dist/SHA256SUMS" "$scratch/second place/dist/SHA256SUMS"; then
  say "the same bytes from both clones:"
  cat "$scratch/first/dist/SHA256SUMS"
  exit 0
fi
say "the two releases differ:"
diff "$scratch/first/dist/SHA256SUMS" "$scratch/second place/dist/SHA256SUMS" || true
for file in "$scratch"/first/dist/*; do
  name=$(basename "$file")
  [ "$name" = SHA256SUMS ] || cmp -s "$file" "$scratch/second place/dist/$name" ||
    diffoscope --text - "$file" "$scratch/second place/dist/$name" | head -n 60 || true
done
exit 1
