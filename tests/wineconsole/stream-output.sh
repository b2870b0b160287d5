#!/bin/sh
# Standard output a pipe or a file on Windows (a door under Windows BBS software), as on a POSIX
# pipe: the take-over sets the cursor colour and turns bracketed paste on, and the give-back undoes
# both; and a reader that stops reading never holds the program: with the worked example's keys
# into a pipe of one page that nobody reads, the program still writes the file, gives the reader
# up and ends with status 0.
# Usage: stream-output.sh PROGRAM KEYS EXPECTED_FILE WORK_DIRECTORY
set -eu
program=$1 keys=$2 expected=$3 work=$4
rm -rf "$work" && mkdir -p "$work/file" "$work/stalled"
wineserver -p </dev/null >/dev/null 2>&1 || true  # already running

# Into a file: the first bytes take over with paste marks on, the last give back with them off.
(cd "$work/file" && wine "$program" <"$keys" >stdout.bin) || { echo "the program failed into a file"; exit 1; }
take_over=$(printf '\033[?1049h\033[?7l\033[?25l\033]12;rgb:aa/aa/aa\033\\\033[?2004h' | od -An -tx1 | tr -d ' \n')
give_back=$(printf '\033[?2004l\033]112\033\\\033[0m\033[2J\033[H\033[?25h\033[?7h\033[?1049l' | od -An -tx1 | tr -d ' \n')
first=$(head -c $((${#take_over} / 2)) "$work/file/stdout.bin" | od -An -tx1 | tr -d ' \n')
last=$(tail -c $((${#give_back} / 2)) "$work/file/stdout.bin" | od -An -tx1 | tr -d ' \n')
[ "$first" = "$take_over" ] || { echo "the output starts $first, not the take-over with paste marks"; exit 1; }
[ "$last" = "$give_back" ] || { echo "the output ends $last, not the give-back with paste marks"; exit 1; }
echo "take-over and give-back with paste marks"

# Into a pipe of one page (F_SETPIPE_SZ) held open by a reader that never reads.
cd "$work/stalled"
mkfifo out
perl -e 'open(my $f, "+<", "out") or die "$!"; fcntl($f, 1031, 4096) or die "F_SETPIPE_SZ: $!";
         print "ready\n"; close STDOUT; sleep 600' >ready &
reader=$!
trap 'kill $reader 2>/dev/null || true' EXIT
while [ ! -s ready ]; do
  kill -0 $reader 2>/dev/null || { echo "the stalled reader could not start"; exit 1; }
  sleep 0.1
done
status=0
# The limit only ends a program that hangs; it is no measure of time.
timeout 120 wine "$program" <"$keys" >out || status=$?
[ "$status" -ne 124 ] || { echo "the program hung on the reader that stopped reading"; exit 1; }
[ "$status" -eq 0 ] || { echo "the program ended with status $status, not 0"; exit 1; }
cmp ANSI.APP "$expected" || { echo "ANSI.APP is not the expected file"; exit 1; }
echo "a reader that stops reading: the file written, status 0"
