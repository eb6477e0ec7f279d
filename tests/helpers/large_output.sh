#!/bin/sh
# Writes $1 bytes of "e" to standard error, $1 bytes of "o" to standard output,
# then $1 more to standard error: a runner that does not drain both streams
# while it waits leaves this child blocked on a full pipe.
bytes() { head -c "$1" /dev/zero | tr '\0' "$2"; }
bytes "$1" e >&2
bytes "$1" o
bytes "$1" e >&2
