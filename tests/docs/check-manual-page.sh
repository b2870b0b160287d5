#!/bin/sh
# The manual page renders with groff and man without a single warning.
# Usage: check-manual-page.sh PAGE
set -eu
page="$1"
out="$(groff -ww -man -Tutf8 -z "$page" 2>&1)" || { echo "groff failed: $out"; exit 1; }
[ -z "$out" ] || { echo "groff -ww: $out"; exit 1; }
out="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)" || { echo "man failed: $out"; exit 1; }
[ -z "$out" ] || { echo "man --warnings: $out"; exit 1; }
# A real manual: every section a reader looks for is there.
for section in NAME SYNOPSIS DESCRIPTION OPTIONS KEYS FILES "EXIT STATUS" ENVIRONMENT EXAMPLES "RUNNING AS A BBS DOOR"; do
  grep -q "^\.SH \"\{0,1\}$section\"\{0,1\}\$" "$page" || { echo "no section $section"; exit 1; }
done
echo "manual page ok"
