#!/usr/bin/env bash
# Makes the README's two pictures again from seeded runs of the current build:
#   docs/default-scene.png   the default scene with its overlay, headless
#   docs/window.png          the window under a window manager (Xvfb, openbox)
#                            with the Tools menu open and the three panels
# Usage: scripts/readme-pictures.sh   (builds first when needed)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh --target glimmerloom glimmerloom_import >/dev/null
mkdir -p docs
work="$(mktemp -d)"
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT

# 1. The default scene: a seeded fixed-step run, two more emitters added.
printf '@20 key down SPACE\n@21 key up SPACE\n@40 key down SPACE\n@41 key up SPACE\n' >"$work/scene.txt"
build/glimmerloom --headless --fixed-step --seed 7 --frames 150 --answer ok \
  --script "$work/scene.txt" --screenshot "$work/scene.png" 2>/dev/null
convert "$work/scene.png" -resize 960x docs/default-scene.png

# 2. The window: the particle status and sky dome panels opened from the
# menu, then Alt+T opens the Tools popup; the picture is taken once it shows.
Xvfb :91 -screen 0 1440x900x24 -nolisten tcp >/dev/null 2>&1 &
sleep 1
DISPLAY=:91 openbox >/dev/null 2>&1 &
sleep 1
cat >"$work/window.txt" <<'EOF'
@20 key down SPACE
@21 key up SPACE
@30 menu 40035
@31 menu 40029
@60 key down LMENU
@60 key down T
@61 key up T
@61 key up LMENU
EOF
DISPLAY=:91 build/glimmerloom --seed 7 --answer ok --script "$work/window.txt" >/dev/null 2>&1 &
editor=$!
for _ in $(seq 1 60); do
  sleep 0.5
  DISPLAY=:91 xdotool search --name '^Glimmerloom ver1.01$' >/dev/null 2>&1 && break
done
sleep 6  # past frame 60, with the popup drawn
window=$(DISPLAY=:91 xdotool search --name '^Glimmerloom ver1.01$' | head -1)
DISPLAY=:91 import -frame -window "$window" "$work/window.png"
kill "$editor" 2>/dev/null || true
convert "$work/window.png" -resize 960x docs/window.png
echo "wrote docs/default-scene.png and docs/window.png"
