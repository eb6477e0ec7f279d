#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the app need. Safe to run again.
set -euo pipefail

packages=(
  build-essential cmake ninja-build clang libclang-rt-dev clang-tidy-14 clang-format-14 pkg-config
  nlohmann-json3-dev libicu-dev libssl-dev libcurl4-openssl-dev
  libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev
  qt6-base-dev zlib1g-dev libxcb1-dev xvfb xauth openssl
  fonts-dejavu-core fonts-noto-color-emoji libnotify-bin
  libgnustep-base-dev libgnustep-gui-dev libblocksruntime-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
