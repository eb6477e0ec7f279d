#!/usr/bin/env bash
# The app and the shared platform code must build on macOS too. The portable core
# (Sources/ but main.cpp, Platform/*.{h,cpp}, Platform/Headless/) is compiled with the C
# library's GNU extensions hidden (scripts/portable/prelude.h), may include only the
# system headers of scripts/portable/allowed-headers.txt, never a system or backend
# folder's header, and names no Linux-only path. Linux-only code belongs in Platform/Linux/.
#   scripts/check-portable.sh [file...]   the whole core, or only the files named
# KIVORA_PORTABLE_ROOT checks another copy of the tree and KIVORA_PORTABLE_PCH names a
# prelude compiled before (both for scripts/check-portable-test.sh).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="${KIVORA_PORTABLE_ROOT:-$here/..}"
cd "$root"
cxx="${CXX_PORTABLE:-clang++}"
if ! command -v "$cxx" >/dev/null; then
  echo "check-portable: $cxx not found (scripts/install-deps.sh installs clang)" >&2
  exit 2
fi

if [ $# -gt 0 ]; then
  files=("$@")
else
  mapfile -t files < <(ls Sources/*.cpp Sources/*.h Platform/*.cpp Platform/*.h \
                          Platform/Headless/*.cpp Platform/Headless/*.h | grep -v '^Sources/main\.cpp$')
fi

failed=0
fail() {
  echo "$1"
  failed=1
}

# System headers: only those on the list (a trailing /* admits a library's folder).
mapfile -t allowed < <(grep -v '^#' "$here/portable/allowed-headers.txt" | tr -s ' \t' '\n' | sed '/^$/d')
is_allowed() {
  local header=$1 entry
  for entry in "${allowed[@]}"; do
    case "$entry" in
      */\*) [[ "$header" == "${entry%\*}"* ]] && return 0 ;;
      *) [ "$header" = "$entry" ] && return 0 ;;
    esac
  done
  return 1
}
for file in "${files[@]}"; do
  while IFS= read -r line; do
    number=${line%%:*}
    header=$(sed -E 's/^[0-9]+:[[:space:]]*#[[:space:]]*include[[:space:]]*<([^>]+)>.*/\1/' <<<"$line")
    is_allowed "$header" || fail "$file:$number: <$header> is not on the list of system headers the portable core may include"
  done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<' "$file" || true)
  # A system or backend folder's header brings its system's declarations with it.
  while IFS= read -r line; do
    fail "$file:${line%%:*}: includes a system or backend folder's header: ${line#*:}"
  done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"Platform/(Linux|Posix|Mac|Cocoa|Qt|Sim)/' "$file" || true)
  # Files only Linux has.
  while IFS= read -r line; do
    fail "$file:${line%%:*}: a Linux-only path: ${line#*:}"
  done < <(grep -nE '"/(proc|sys|dev/shm|run/user)(/|")' "$file" || true)
done

# The compile: every source file with the extensions hidden. Headers are compiled
# through the sources that include them.
sources=()
for file in "${files[@]}"; do
  case "$file" in *.cpp) sources+=("$file") ;; esac
done
if [ ${#sources[@]} -gt 0 ]; then
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  flags=(-std=c++20 -I. -ISources -DKIVORA_VERSION=\"0\" $(pkg-config --cflags icu-uc 2>/dev/null || true))
  pch="${KIVORA_PORTABLE_PCH:-$work/prelude.pch}"
  [ -f "$pch" ] || "$cxx" "${flags[@]}" -x c++-header "$here/portable/prelude.h" -o "$pch"
  jobs=$(nproc 2>/dev/null || echo 2)
  [ "$jobs" -gt 4 ] && jobs=4
  if ! printf '%s\0' "${sources[@]}" |
      xargs -0 -P "$jobs" -I{} "$cxx" "${flags[@]}" -include-pch "$pch" -fsyntax-only -w {}; then
    fail "the portable core does not compile without the GNU extensions (errors above)"
  fi
fi

if [ "$failed" -ne 0 ]; then
  echo "portable core: Linux-only code outside Platform/Linux/ (see above)"
  exit 1
fi
echo "portable core: ${#files[@]} files compile without the GNU extensions and include only portable headers"
