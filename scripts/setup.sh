#!/usr/bin/env bash
# Installs every Debian package that building, testing and running Ardelon4 needs. Does nothing when all are present.
set -euo pipefail

PACKAGES=(
  # build tools
  cmake ninja-build g++ pkg-config clang-format
  # tests, fuzzing and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev
  # window system, drawing and fonts
  libgtk-3-dev libcairo2-dev libpango1.0-dev libfontconfig-dev libfreetype-dev libstb-dev fonts-dejavu-core
  # a small face with Chinese, Japanese and Korean characters, which the editor's text takes where its own faces
  # have none (and the text tests check it does)
  fonts-wqy-microhei
  # audio and MIDI
  librtaudio-dev librtmidi-dev libasound2-dev jackd2 libjack-jackd2-dev
  # the LV2 plug-in: its headers, the host library and console host its tests play it through, and the validator
  # of its description against the LV2 schemas (lv2-dev's lv2_validate runs sordi's sord_validate)
  lv2-dev liblilv-dev jalv sordi
  # display for the tests and for driving the real binary
  xvfb xauth xdotool libxtst-dev
  # the ephemeris the space tables are computed from, and its data files (planets, Moon, main asteroids)
  libswe-dev swe-basic-data
)

missing=()
for pkg in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$pkg")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

# Root runs apt-get itself (a container or a CI runner has no sudo); anyone else goes through sudo. The
# environment is passed as arguments of env, which works under any sudo policy.
as_root() {
  if [ "$(id -u)" -eq 0 ]; then
    env DEBIAN_FRONTEND=noninteractive "$@"
  elif command -v sudo >/dev/null 2>&1; then
    sudo env DEBIAN_FRONTEND=noninteractive "$@"
  else
    echo "setup: installing ${missing[*]} needs root or sudo" >&2
    exit 1
  fi
}

echo "setup: installing ${missing[*]}"
as_root apt-get update -qq
as_root apt-get install -y -qq --no-install-recommends "${missing[@]}"
