#!/bin/sh
# Starts a background sleeper that keeps standard output and standard error
# open, writes its pid and then the wall-clock time to $1, and exits with 7.
/bin/sleep 30 &
echo "$!" > "$1"
echo "parent done"
date +%s.%N >> "$1"
exit 7
