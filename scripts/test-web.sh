#!/usr/bin/env bash
# Plays the built site (build-web/site, from scripts/build-web.sh) in
# Debian's Chromium, Firefox ESR and WebKitGTK: the browser tests in
# tests/web/. Run by scripts/test.sh and, inside its root, by
# scripts/test-debian13.sh. Exits non-zero if any fails.
set -euo pipefail
cd "$(dirname "$0")/.."
flags=()
# Node.js 20 needs a flag for the WebSocket that drives a tab really hidden.
node -e 'process.exit(typeof WebSocket === "function" ? 0 : 1)' || flags+=(--experimental-websocket)
# A test file ends when its tests have, even if something of a browser it
# closed still holds its event loop (a rare hang seen here): its results
# are in by then. Node.js 20.14 and newer.
if node --test-force-exit -e '' 2> /dev/null; then flags+=(--test-force-exit); fi
# One test file at a time, on every machine: Node.js would otherwise run as
# many at once as the machine has cores less one (one at a time on 2 cores,
# fifteen on 16), and each file's browsers render in software on every
# core. The fair start's reference is an idle machine at full speed, and the
# hold, pause and crash tests time rounds of about a second: beside a dozen
# other browsers they measured the machine, not the game.
if node --test-concurrency=1 -e '' 2> /dev/null; then flags+=(--test-concurrency=1); fi
# A test or a hook that hangs fails on its own, by name, long before CI's
# limit. Node.js 20.11 and newer. The bound holds for each test file as a
# whole too: the longest (the other engines, the fair start) take about two
# minutes, more on a busy machine.
TEST_BOUND_MS=360000
if node --test-timeout="$TEST_BOUND_MS" -e '' 2> /dev/null; then flags+=(--test-timeout="$TEST_BOUND_MS"); fi
# SKYHOP_WEB_SKIP: test files left out (names in tests/web/, spaces
# between). The Debian 13 part leaves out the listening player, which plays
# the same rules in the same engine for four minutes.
files=()
for file in tests/web/*.test.mjs; do
  case " ${SKYHOP_WEB_SKIP:-} " in *" ${file#tests/web/} "*) continue ;; esac
  files+=("$file")
done
exec node "${flags[@]}" --test "${files[@]}"
