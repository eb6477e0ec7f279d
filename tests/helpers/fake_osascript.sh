#!/bin/sh
# Stands in for the scripting host: takes exactly "-e SCRIPT". A script that
# starts with "error" fails as a script error does (some output, the message on
# standard error, exit 1); any other script is echoed back as its result.
if [ "$#" -ne 2 ] || [ "$1" != "-e" ]; then
  echo "usage: osascript -e script" >&2
  exit 2
fi
case "$2" in
  error*)
    echo "partial"
    echo "0:5: execution error: $2 (-2700)" >&2
    exit 1
    ;;
esac
printf '%s\n' "$2"
