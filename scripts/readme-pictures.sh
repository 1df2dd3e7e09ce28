#!/usr/bin/env bash
# Makes the README's pictures again from seeded runs of the current build:
#   docs/default-scene.png   the default scene with its overlay, headless
#   docs/window.png          the window under a window manager (Xvfb, openbox)
#                            with the Tools menu open and the three panels
#   docs/quick-emitters.png  three emitters shaped in the emitter panel, headless
#   docs/quick-extras.png    the extras panel in English for the bonfire's flame (window)
#   docs/quick-save.png      the File menu over the changed campfire (window)
#   docs/quick-sheet.png     a sprite sheet of the campfire (export)
#   docs/quick-export.png    the export panel in English, a loop being written (window)
#   docs/quick-player.png    the bonfire drawn by the player, headless
# Usage: scripts/readme-pictures.sh   (builds first when needed)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh --target glimmerloom glimmerloom_import glimmerloom_player >/dev/null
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

# window_picture SCRIPT OUT.png SECONDS [editor arguments...]: runs the editor
# in the window with the script and takes the window, frame included, after
# the given seconds past its opening.
window_picture() {
  local script=$1 out=$2 seconds=$3 editor window
  shift 3
  DISPLAY=:91 build/glimmerloom --seed 7 --answer ok --script "$script" "$@" >/dev/null 2>&1 &
  editor=$!
  for _ in $(seq 1 60); do
    sleep 0.5
    DISPLAY=:91 xdotool search --name '^Glimmerloom ver1.01$' >/dev/null 2>&1 && break
  done
  sleep "$seconds"
  window=$(DISPLAY=:91 xdotool search --name '^Glimmerloom ver1.01$' | head -1)
  DISPLAY=:91 import -frame -window "$window" "$out"
  kill "$editor" 2>/dev/null || true
  wait "$editor" 2>/dev/null || true
}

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
window_picture "$work/window.txt" "$work/window.png" 6  # past frame 60, with the popup drawn
convert "$work/window.png" -resize 960x docs/window.png

# 3. Three emitters, each typed into the emitter panel (dialog 102): an orange
# jet on the left (theta 60 around straight up), a blue spray of the shine
# texture above the centre, a slowing green puff on the right. 256 colours
# keep the file small.
cat >"$work/emitters.txt" <<'EOF'
@5 key down SPACE
@6 key up SPACE
@7 key down SPACE
@8 key up SPACE
@10 type 102 1001 -16
@10 type 102 1010 1
@10 type 102 1011 0.45
@10 type 102 1012 0.1
@10 type 102 1015 60
@10 type 102 1017 127
@10 type 102 1005 0.8
@10 type 102 1020 45
@12 type 102 1021 1
@14 type 102 1010 0.15
@14 type 102 1011 0.45
@14 type 102 1012 1
@14 type 102 1014 3
@14 type 102 1020 60
@16 type 102 1021 2
@18 type 102 1001 16
@18 type 102 1010 0.2
@18 type 102 1011 1
@18 type 102 1012 0.3
@18 type 102 1007 0.97
@18 type 102 1008 0.97
@18 type 102 1009 0.97
@18 type 102 1014 4
@20 type 102 1021 1
@22 type 102 1002 8
@22 type 102 1004 0.5
@22 type 102 1005 0.5
@22 type 102 1006 0.5
@22 type 102 1022 13
EOF
build/glimmerloom --headless --fixed-step --seed 7 --frames 150 --answer ok \
  --script "$work/emitters.txt" --screenshot "$work/emitters.png" 2>/dev/null
convert "$work/emitters.png" -resize 960x -colors 256 PNG8:docs/quick-emitters.png

# 4. The extras panel in English, for the bonfire's flame (slot 0), with the
# gradient's second key chosen so its fields show.
printf '@20 menu 40100\n@25 select 110 1037 1\n' >"$work/extras.txt"
window_picture "$work/extras.txt" "$work/extras.png" 6 --lang en examples/bonfire.glfx
convert "$work/extras.png" -resize 960x docs/quick-extras.png

# 5. The File menu over the campfire after a change (the flame's radius), so
# the status line shows the changed mark; Alt+F opens the popup.
cat >"$work/save.txt" <<'EOF'
@20 type 102 1014 9
@30 field none
@60 key down LMENU
@60 key down F
@61 key up F
@61 key up LMENU
EOF
window_picture "$work/save.txt" "$work/save.png" 7 examples/campfire.glfx
convert "$work/save.png" -resize 960x -colors 256 PNG8:docs/quick-save.png

# 6. The README's sheet command: 16 frames of the campfire, four updates apart.
build/glimmerloom --headless --seed 1 --export sheet "$work/campfire.png" --export-frames 16 \
  --export-size 128x128 --export-every 4 --background black --camera 0,22,-60,0,22,0 \
  examples/campfire.glfx 2>/dev/null
cp "$work/campfire.png" docs/quick-sheet.png

# 8. The export panel in English over the campfire: a closed loop of frames
# two updates apart being written, seen from a camera brought closer.
cat >"$work/export.txt" <<EOF
@15 wheel 240
@20 menu 40103
@22 type 113 1002 $work/loop.png
@22 type 113 1006 120
@22 type 113 1007 2
@23 click 113 1012
@25 click 113 1013
EOF
window_picture "$work/export.txt" "$work/export.png" 9 --lang en examples/campfire.glfx
convert "$work/export.png" -resize 960x -colors 256 PNG8:docs/quick-export.png

# 7. The README's player command: the bonfire after 120 updates.
build/tools/player/glimmerloom-player --headless --seed 7 --frames 120 --export-size 640x360 \
  --camera 0,22,-55,0,20,0 --background black --screenshot docs/quick-player.png examples/bonfire.glfx
echo "wrote docs/default-scene.png, docs/window.png and docs/quick-*.png"
