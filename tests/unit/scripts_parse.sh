#!/usr/bin/env bash
# Every shell script of the project parses (bash -n). Some run only late in
# CI, the Debian 13 part last of all: a quote left open there, even in a
# comment inside a quoted script, would otherwise be found 40 minutes in.
set -u
cd "$(dirname "$0")/../.."
status=0
for script in scripts/*.sh scripts/lib/*.sh bench/*.sh .ci/run; do
  bash -n "$script" || status=1
done
[ "$status" = 0 ] && echo "scripts_parse: every script parses"
exit "$status"
