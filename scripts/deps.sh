#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only those missing.
# Sourced by run.sh and test.sh; set MX_NO_INSTALL=1 to skip.
set -euo pipefail

MX_PACKAGES=(
  build-essential cmake ninja-build pkg-config git
  zlib1g-dev libsdl2-dev
  libssl-dev        # SHA-1 blocks and modular powers from libcrypto
  libgl-dev libgl1-mesa-dri libglx-mesa0 libegl-mesa0 # OpenGL, and Mesa's software rasteriser and EGL for headless runs
  libfreetype-dev   # text measuring for the emulated GDI, and rasterising our sample fonts
  libjpeg62-turbo-dev # the screenshots' JPEG writer
  fonts-dejavu-core # the bundled font, copied beside the program at build time
  libgtest-dev libgmock-dev libbenchmark-dev
  python3
  python3-pil # draws the words of our sample menu pictures
  clang-format # scripts/format.sh and the formatting check of test.sh
  libdynamite-dev dynamite  # an independent implode decoder, the oracle of the codec tests
  imagemagick # oracle of the image-file tests (convert)
  libavcodec-dev libavformat-dev libavutil-dev libswscale-dev libswresample-dev # the movie decoder
  ffmpeg # makes the movie fixtures of the cutscene tests
  xvfb # an X display of the tests' own for the run in a real window
)

mx_install_deps() {
  [ "${MX_NO_INSTALL:-0}" = 1 ] && return 0
  local missing=() p
  for p in "${MX_PACKAGES[@]}" "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
