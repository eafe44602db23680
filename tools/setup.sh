#!/usr/bin/env bash
# Installs every Debian package the player needs to build, run and test.
# Idempotent: when everything is present it only checks and returns.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config git
  clang libclang-rt-14-dev lld llvm
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libx11-dev libfreetype-dev libfontconfig-dev
  fonts-liberation2 fonts-dejavu-core fonts-urw-base35
  libpng-dev libjpeg62-turbo-dev libturbojpeg0-dev libgif-dev libtiff-dev libopenjp2-7-dev
  adwaita-icon-theme icnsutils
  libcairo2-dev libcups2-dev libpoppler-cpp-dev
  libespeak-ng-dev espeak-ng libfluidsynth-dev timgm6mb-soundfont
  libhunspell-dev hunspell-en-us hunspell libdbus-1-dev libicu-dev libxml2-dev libxml2-utils libzip-dev zip libplist-dev libplist-utils
  libavformat-dev libavcodec-dev libswscale-dev libswresample-dev
  libpocketsphinx-dev pocketsphinx-en-us
  xvfb x11-apps xdotool xclip imagemagick sox poppler-utils socat netpbm
  tcl shared-mime-info fondu hfsutils valgrind
  unrtf enscript highlight libtiff-tools pngcheck wv
  liblink-grammar5 link-grammar-dictionaries-en libreoffice-writer-nogui
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "setup: installing ${#missing[@]} packages: ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
