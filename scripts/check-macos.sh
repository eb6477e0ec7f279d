#!/usr/bin/env bash
# Compile-checks the AppKit backend (Platform/Cocoa/*.mm, and its tests in tests/cocoa/) here, without a Mac:
# clang with ARC parses every .mm against GNUstep's Foundation and AppKit
# headers, and against scripts/macos-check/include/MacFrameworks.h for the
# frameworks GNUstep has no headers of. Warnings are errors, apart from the
# list below. Proves that the Objective-C++ is well formed, typed against the
# AppKit and Foundation API as GNUstep declares it and against the rest as
# Apple documents it; it proves nothing about behaviour (docs/macos.md).
# Then runs scripts/check-mac-posix.sh, when there is one, for Platform/Mac/.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

need() { command -v "$1" >/dev/null || { echo "check-macos: $1 is missing (scripts/install-deps.sh)" >&2; exit 2; }; }
need clang++
[ -d /usr/include/GNUstep/AppKit ] || { echo "check-macos: GNUstep headers are missing (scripts/install-deps.sh)" >&2; exit 2; }
[ -f /usr/include/Block.h ] || { echo "check-macos: Block.h is missing (libblocksruntime-dev)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# GNUstep's headers want objc/blocks_runtime.h, which Debian does not ship;
# <Block.h> of the blocks runtime declares the same.
# gcc's objc/runtime.h does not compile under ARC (an inline function reads
# object->class_pointer through an id, and protocol lists lack an ownership):
# a patched copy, made here, never kept in the tree.
gcc_objc=$(dirname "$(find /usr/lib/gcc -path '*/include/objc/runtime.h' | sort -V | tail -1)")
[ -f "$gcc_objc/runtime.h" ] || { echo "check-macos: gcc's objc/runtime.h is missing (libobjc dev package)" >&2; exit 2; }
mkdir -p "$work/include/objc"
cp "$gcc_objc"/*.h "$work/include/objc/"
sed -i -e 's/return object->class_pointer;/return ((struct objc_object *)(__bridge void *)object)->class_pointer;/' \
       -e 's/Protocol \*\*/Protocol *__unsafe_unretained */g' "$work/include/objc/runtime.h"
grep -q '__bridge void' "$work/include/objc/runtime.h" || { echo "check-macos: could not patch objc/runtime.h" >&2; exit 2; }
echo '#include <Block.h>' > "$work/include/objc/blocks_runtime.h"

# The framework headers GNUstep lacks all lead to our one header.
for header in CoreWLAN/CoreWLAN.h CoreLocation/CoreLocation.h UserNotifications/UserNotifications.h \
              ServiceManagement/ServiceManagement.h ApplicationServices/ApplicationServices.h \
              Carbon/Carbon.h CoreGraphics/CoreGraphics.h CoreServices/CoreServices.h \
              SystemConfiguration/SystemConfiguration.h UniformTypeIdentifiers/UniformTypeIdentifiers.h \
              os/log.h; do
  mkdir -p "$work/include/$(dirname "$header")"
  echo '#include "MacFrameworks.h"' > "$work/include/$header"
done
# Foundation.h includes this one itself, before AppKit exists.
mkdir -p "$work/include/dispatch"
printf '#define KIVORA_MAC_DISPATCH_ONLY\n#include "MacFrameworks.h"\n#undef KIVORA_MAC_DISPATCH_ONLY\n' \
  > "$work/include/dispatch/dispatch.h"

# Where GNUstep's headers differ from Apple's, and why each is not a fault of ours:
# Warnings switched off where GNUstep's headers differ from Apple's: none. The
# differences that would warn are mended in MacFrameworks.h instead, each as a
# Mac declares it: GNUstep's nil is ((id)0) and its YES and NO are ((BOOL)1) and
# ((BOOL)0), old-style casts under -Wold-style-cast, where a Mac has nullptr and
# __objc_yes/__objc_no; and newer API GNUstep lacks is declared in categories.
# GNUstep returns id where a Mac returns the class in places (-[NSMenu
# addItemWithTitle:action:keyEquivalent:], -[NSWindow contentView]); that needs
# nothing, since id converts to the Mac's types the code assigns to. A flag
# added here must say which header differs and how.
allowed=()

flags=(
  -x objective-c++ -std=c++20 -fobjc-arc -fblocks -fobjc-runtime=gnustep-2.0
  -fobjc-exceptions -fexceptions
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Wcast-align
  -Woverloaded-virtual -Wformat=2 -Werror
  -Wobjc-missing-super-calls -Wimplicit-retain-self -Warc-repeated-use-of-weak -Wstrict-selector-match
  -Wunguarded-availability
  "${allowed[@]}"
  -I"$root" -I"$root/tests" -I"$root/scripts/macos-check/include" -I"$work/include" -isystem /usr/include/GNUstep
)

files=("$@")
[ ${#files[@]} -gt 0 ] || mapfile -t files < <(find Platform/Cocoa tests/cocoa -name '*.mm' | sort)
[ ${#files[@]} -gt 0 ] || { echo "check-macos: no .mm files" >&2; exit 1; }

# The backend's headers are plain C++ (Sources/ never sees Objective-C), and
# main.cpp's macOS region, which picks the backend, parses against them.
plain_cxx_check() {
  local status=0
  cxx=(-std=c++20 -fsyntax-only -Wall -Wextra -Wpedantic -Wshadow -Wold-style-cast -Werror -I"$root" -I"$root/Sources")
  for header in Platform/Cocoa/*.h; do
    grep -q '__OBJC__' "$header" && continue  # the .mm files' own helpers
    if ! echo "#include \"$header\"" | clang++ "${cxx[@]}" -x c++ -; then
      echo "check-macos: $header is not plain C++" >&2
      status=1
    fi
  done
  if ! clang++ "${cxx[@]}" -D__APPLE__ -DKIVORA_VERSION='"0"' Sources/main.cpp; then
    echo "check-macos: Sources/main.cpp does not parse with __APPLE__ defined" >&2
    status=1
  fi
  return $status
}
# Alongside the Objective-C++ below; a file name given as argument checks that file alone.
plain_pid=
if [ $# -eq 0 ]; then
  plain_cxx_check >"$work/plain.log" 2>&1 &
  plain_pid=$!
fi


# AppKit's headers and ours, and the heaviest of the standard and library headers
# the files share, are parsed once, into a precompiled header that every file loads.
{
  cat scripts/macos-check/include/MacFrameworks.h
  printf '#include <%s>\n' nlohmann/json.hpp functional map memory mutex optional string vector
} >"$work/include/MacFrameworksPrefix.h"
if ! clang++ "${flags[@]}" -x objective-c++-header "$work/include/MacFrameworksPrefix.h" \
     -o "$work/frameworks.pch" 2>"$work/pch.log"; then
  cat "$work/pch.log" >&2
  echo "check-macos: the framework headers do not parse" >&2
  exit 1
fi

mkdir -p "$work/logs"
printf '%s\n' "${files[@]}" | xargs -P 4 -I{} sh -c '
  log="$0/logs/$(echo "{}" | tr / _).log"
  clang++ "$@" -include-pch "$0/frameworks.pch" -fsyntax-only "{}" >"$log" 2>&1 || echo "{}" >>"$0/failed"
' "$work" "${flags[@]}"

status=0
for file in "${files[@]}"; do
  log="$work/logs/$(echo "$file" | tr / _).log"
  [ -s "$log" ] && cat "$log" >&2
done
if [ -s "$work/failed" ]; then
  while read -r file; do echo "check-macos: $file FAILED" >&2; done <"$work/failed"
  status=1
else
  echo "check-macos: ${#files[@]} Objective-C++ files parse cleanly against AppKit and Foundation (GNUstep)"
fi

if [ -n "$plain_pid" ]; then
  wait "$plain_pid" || status=1
  [ -s "$work/plain.log" ] && cat "$work/plain.log" >&2
fi

# The check must be able to fail: a copy of one file with a line ARC forbids has to be refused.
if [ $# -eq 0 ] && [ $status -eq 0 ]; then
  mkdir -p "$work/broken/Platform/Cocoa"
  sed 's|^    \[pasteboard clearContents\];|    [pasteboard clearContents]; [pasteboard release];|' Platform/Cocoa/CocoaPasteboard.mm \
    >"$work/broken/Platform/Cocoa/CocoaPasteboard.mm"
  if ! grep -q 'pasteboard release' "$work/broken/Platform/Cocoa/CocoaPasteboard.mm"; then
    echo "check-macos: the self-test found no line to break in CocoaPasteboard.mm" >&2
    status=1
  elif clang++ "${flags[@]}" -include-pch "$work/frameworks.pch" -fsyntax-only \
       "$work/broken/Platform/Cocoa/CocoaPasteboard.mm" >/dev/null 2>&1; then
    echo "check-macos: a file that sends -release under ARC passed the check: the check proves nothing" >&2
    status=1
  fi
fi

if [ -x scripts/check-mac-posix.sh ]; then
  scripts/check-mac-posix.sh || status=1
fi
exit $status
