#!/usr/bin/env bash
# Builds the release build's LV2 bundle (the plug-in, its description and the factory presets) and installs it into
# ~/.lv2/Ardelon4.lv2/ (or $LV2_INSTALL_DIR/Ardelon4.lv2/), where every LV2 host looks; an earlier copy there is
# replaced.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target Ardelon4_lv2_bundle

# The bundle's files are the build's lv2 install component, staged and then moved into place whole.
target="${LV2_INSTALL_DIR:-$HOME/.lv2}/Ardelon4.lv2"
stage="$(mktemp -d)"
trap 'rm -rf "$stage"' EXIT
cmake --install build/release --component lv2 --prefix "$stage" >/dev/null
rm -rf "$target"
mkdir -p "$(dirname "$target")"
mv "$stage/lib/lv2/Ardelon4.lv2" "$target"
echo "install-lv2: installed $target"
