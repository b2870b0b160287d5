#!/bin/sh
# --charset on Windows, where standard input and output are pipes (no console, no cells): with
# cp437 the key bytes are read and the glyphs written as code page 437, as on a POSIX door; by
# default as UTF-8. The worked example's keys with an "a with diaeresis" in the alias, once as the
# code page 437 byte and once as UTF-8, must give the same file.
# Usage: stream-charset.sh PROGRAM KEYS EXPECTED_FILE WORK_DIRECTORY
set -eu
program=$1 keys=$2 expected=$3 work=$4
rm -rf "$work" && mkdir -p "$work/cp437" "$work/utf8"
wineserver -p </dev/null >/dev/null 2>&1 || true  # already running

# The alias "Zed" becomes "Zäd"; in the file it is the byte 0x84 either way.
sed 's/Zed/Z\x84d/' "$keys" >"$work/cp437/keys"
sed 's/Zed/Z\xc3\xa4d/' "$keys" >"$work/utf8/keys"
sed 's/ALiAS: Zed/ALiAS: Z\x84d/' "$expected" >"$work/expected"

run() {  # run DIRECTORY [OPTION]
  (cd "$1" && wine "$program" ${2:+"$2"} <keys >stdout.bin 2>stderr.txt) || {
    echo "the program failed in $1: $(cat "$1/stderr.txt")"
    exit 1
  }
  cmp "$1/ANSI.APP" "$work/expected" || { echo "ANSI.APP in $1 is not the expected file"; exit 1; }
}
run "$work/cp437" --charset=cp437
run "$work/utf8"

# The title's full blocks: one byte 0xDB in code page 437, E2 96 88 in UTF-8.
LC_ALL=C grep -q "$(printf '\333')" "$work/cp437/stdout.bin" || { echo "no cp437 block in the output"; exit 1; }
if LC_ALL=C grep -q "$(printf '\342\226\210')" "$work/cp437/stdout.bin"; then echo "UTF-8 in the cp437 output"; exit 1; fi
LC_ALL=C grep -q "$(printf '\342\226\210')" "$work/utf8/stdout.bin" || { echo "no UTF-8 block in the default output"; exit 1; }
echo "code page 437 and UTF-8 streams as chosen"
