#!/bin/sh
# Runs the console driver under wine on a real console: wine's console in a pseudo-terminal (made
# by script(1)) of 80 x 25 cells, or COLUMNS x ROWS from ZORKAT_CONSOLE_SIZE="COLUMNS ROWS", which
# keeps a screen buffer that the driver reads back. Then compares the files the program wrote with
# the expected ones.
# Usage: run-in-console.sh DRIVER PROGRAM SCRIPT WORK_DIRECTORY [NAME EXPECTED_FILE]...
set -u
driver=$1 program=$2 steps=$3 work=$4
shift 4
rm -rf "$work" && mkdir -p "$work" || exit 1
windows_path() { printf 'Z:%s' "$1" | tr / '\\'; }

# Without a display wine's console is the terminal's, whatever the shell around has.
unset DISPLAY WAYLAND_DISPLAY
# The server is started apart, with its output going nowhere: started by wine inside the
# pseudo-terminal, it would hold the terminal open after the driver ends.
wineserver -p </dev/null >/dev/null 2>&1

size=${ZORKAT_CONSOLE_SIZE:-80 25}
columns=${size% *} rows=${size#* }
command="stty cols $columns rows $rows && exec wine '$driver' '$(windows_path "$program")' '$(windows_path "$work")' \
'$(windows_path "$steps")' '$(windows_path "$work/driver.log")'"
script -qfec "$command" /dev/null </dev/null >"$work/terminal.out" 2>&1
status=$?
if [ -f "$work/driver.log" ]; then
  cat "$work/driver.log"
else
  echo "no driver log; the terminal showed:"
  tail -c 2000 "$work/terminal.out"
fi
[ "$status" -eq 0 ] || { echo "console driver failed: status $status"; exit 1; }

while [ $# -ge 2 ]; do
  if ! cmp "$work/$1" "$2"; then
    echo "$1 differs from $2"
    exit 1
  fi
  echo "$1 is byte for byte $2"
  shift 2
done
