#!/usr/bin/env bash
# On a Mac: static ICU and OpenSSL for both arm64 and x86_64 in one prefix, so
# that a universal Kivora.app links them in and carries no Homebrew library.
# Homebrew's bottles for the two architectures (of the oldest system we
# support, so nothing newer than the deployment target is linked) are fetched,
# unpacked side by side and their static libraries joined with lipo.
# Usage: scripts/macos-universal-deps.sh <prefix>
set -euo pipefail
prefix=${1:?usage: macos-universal-deps.sh <prefix>}
[ "$(uname)" = Darwin ] || { echo "macos-universal-deps: run this on a Mac" >&2; exit 2; }
command -v brew >/dev/null || { echo "macos-universal-deps: Homebrew is needed" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$prefix/lib" "$prefix/include"

# The first tag Homebrew still has a bottle for wins; ventura is macOS 13.
bottle() {  # formula arch-prefix -> unpacked keg folder
  local formula=$1 arch=$2 tag file
  for system in ventura sonoma sequoia; do
    tag=${arch}${system}
    if brew fetch --quiet --force --bottle-tag="$tag" "$formula" >/dev/null 2>&1; then
      file=$(brew --cache --bottle-tag="$tag" "$formula")
      mkdir -p "$work/$tag"
      tar -xzf "$file" -C "$work/$tag"
      # The keg folder carries the formula's full name (icu4c@77) and its version.
      local keg
      for keg in "$work/$tag/$formula"*/*; do
        [ -d "$keg/lib" ] && { echo "$keg"; return; }
      done
      echo "macos-universal-deps: the $tag bottle of $formula has no lib folder" >&2
      exit 1
    fi
  done
  echo "macos-universal-deps: no $arch bottle of $formula" >&2
  exit 1
}

for formula in icu4c openssl@3; do
  arm=$(bottle "$formula" arm64_)
  intel=$(bottle "$formula" "")
  cp -R "$arm/include/." "$prefix/include/"
  for library in "$arm"/lib/*.a; do
    name=$(basename "$library")
    lipo -create "$library" "$intel/lib/$name" -output "$prefix/lib/$name"
  done
done
lipo -info "$prefix"/lib/*.a
