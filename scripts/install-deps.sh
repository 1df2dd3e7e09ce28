#!/usr/bin/env bash
# Installs the Debian packages the editor and its tests need. Safe to run
# again: packages already present are left alone.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config
  libsdl2-dev libx11-dev libepoxy-dev libimgui-dev libstb-dev libassimp-dev libglm-dev
  libpng-dev libimagequant-dev libgif-dev
  libgtest-dev libbenchmark-dev nlohmann-json3-dev
  libegl-dev libgl-dev libgl1-mesa-dri libegl-mesa0
  fonts-ipafont-gothic
  xvfb xauth xdotool imagemagick openbox x11-utils
  # the Debian package (cpack -G DEB computes its dependencies with dpkg-shlibdeps)
  # and the checks of the installed desktop entry and effect file type
  dpkg-dev file desktop-file-utils shared-mime-info
  # the fuzzers (libFuzzer) and readable sanitizer stack traces
  clang libclang-rt-14-dev llvm
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
