#!/usr/bin/env bash
# Builds the release build's LV2 bundle and installs it into ~/.lv2/Ardelon4.lv2/ (or $LV2_INSTALL_DIR), where
# every LV2 host looks; an earlier copy there is replaced.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target Ardelon4_lv2_bundle

target="${LV2_INSTALL_DIR:-$HOME/.lv2}/Ardelon4.lv2"
rm -rf "$target"
mkdir -p "$target"
cp build/release/Ardelon4.lv2/manifest.ttl build/release/Ardelon4.lv2/Ardelon4.ttl \
  build/release/Ardelon4.lv2/Ardelon4.so "$target/"
echo "install-lv2: installed $target"
