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
  # audio and MIDI
  librtaudio-dev librtmidi-dev jackd2 libjack-jackd2-dev
  # display for the tests and for driving the real binary
  xvfb xauth xdotool libxtst-dev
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

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi

echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO -E apt-get install -y -qq --no-install-recommends "${missing[@]}"
