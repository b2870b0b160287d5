#!/bin/sh
# The example telnet service unit is rated at most 2.0 ("OK") by systemd's own exposure score.
# Usage: check-unit-exposure.sh UNIT-FILE     (exit 77: skipped, with the reason)
set -eu
unit="$1"
command -v systemd-analyze >/dev/null 2>&1 || { echo "skipped: no systemd-analyze"; exit 77; }
systemd-analyze --help 2>&1 | grep -q -- '--offline' ||
  { echo "skipped: this systemd-analyze cannot rate a unit file offline (systemd 250 or later can)"; exit 77; }
out="$(systemd-analyze security --offline=true --no-pager "$unit" 2>&1)" || { echo "$out"; exit 1; }
score="$(printf '%s\n' "$out" | sed -n 's/.*Overall exposure level for [^:]*: \([0-9][0-9.]*\).*/\1/p')"
[ -n "$score" ] || { echo "no exposure level in: $out"; exit 1; }
if awk -v score="$score" 'BEGIN { exit !(score <= 2.0) }'; then
  echo "exposure $score of $(basename "$unit")"
else
  printf '%s\n' "$out" | grep '✗' || true
  echo "exposure $score of $(basename "$unit") is above 2.0"
  exit 1
fi
