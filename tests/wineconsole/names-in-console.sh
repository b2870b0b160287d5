#!/bin/sh
# The table of European names typed on the console as key records carrying each character, then
# the files checked against the table.
# Usage: names-in-console.sh FIXTURE DRIVER PROGRAM TABLE WORK_DIRECTORY
set -u
fixture=$1 driver=$2 program=$3 table=$4 work=$5
here=$(dirname "$0")
windows_path() { printf 'Z:%s' "$1" | tr / '\\'; }
wineserver -p </dev/null >/dev/null 2>&1

steps="$work.steps"
wine "$fixture" steps "$(windows_path "$table")" "$(windows_path "$steps")" </dev/null || {
  echo "cannot write the steps"
  exit 1
}
sh "$here/run-in-console.sh" "$driver" "$program" "$steps" "$work" || exit 1
wine "$fixture" check "$(windows_path "$table")" "$(windows_path "$work")" </dev/null
