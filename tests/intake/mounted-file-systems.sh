#!/bin/sh
# Mounts small file systems (as root) for the Windows file writer's tests under wine, which show
# where it writes in place and what it gives back, then runs those tests on them:
#   full/       a file system with no inode left, holding ANSI.APP;
#   ro/         a read-only file system, whose ANSI.APP is a writable file bound from room/;
#   room/       a file system with room for one page.
# Skips (status 77) where mounting is not allowed.
# Usage: mounted-file-systems.sh TESTS_EXE WORK_DIRECTORY
set -u
tests=$1 work=$2
older='an older, complete file\r\n'
mounted=""
cleanup() {
  for point in $mounted; do umount "$point" 2>/dev/null; done
}
trap cleanup EXIT
mount_at() {  # mount_at POINT OPTIONS
  mount -t tmpfs -o "$2" zorkat-test "$1" 2>/dev/null || { echo "skipped: cannot mount a tmpfs (needs root)"; exit 77; }
  mounted="$1 $mounted"
}
rm -rf "$work" && mkdir -p "$work/full" "$work/ro" "$work/room" || exit 1

mount_at "$work/full" size=64k,nr_inodes=2  # the root directory and ANSI.APP
printf "$older" >"$work/full/ANSI.APP" || exit 1
mount_at "$work/room" size=4k
printf "$older" >"$work/room/ANSI.APP" || exit 1
mount_at "$work/ro" size=64k
: >"$work/ro/ANSI.APP"
mount -o remount,ro "$work/ro" || { echo "cannot make $work/ro read-only"; exit 1; }
mount --bind "$work/room/ANSI.APP" "$work/ro/ANSI.APP" || { echo "cannot bind the writable file"; exit 1; }
mounted="$work/ro/ANSI.APP $mounted"
if touch "$work/full/other" 2>/dev/null || touch "$work/ro/other" 2>/dev/null; then
  echo "the prepared file systems take new files"
  exit 1
fi

wineserver -p </dev/null >/dev/null 2>&1 || true  # already running
ZORKAT_MOUNTS=$(printf 'Z:%s' "$work" | tr / '\\') wine "$tests" --gtest_filter='FileOutputWindowsMounted.*'
