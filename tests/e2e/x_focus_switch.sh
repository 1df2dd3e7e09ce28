#!/bin/sh
# A user's focus switch, in an X server of its own with a window manager:
# hold Right (camera orbit) and the right button in the editor, switch to
# another window, let go there, come back, press Escape. The editor dumps
# its state every few frames; the test reads the dumps.
# Usage: x_focus_switch.sh <editor binary> <work dir>
set -u
BIN=$1
WORK=$2
exec xvfb-run -a -s "-screen 0 1600x900x24" sh -c '
  BIN=$1; WORK=$2
  openbox >/dev/null 2>&1 &
  sleep 0.5
  xmessage -geometry 300x80+1280+800 -name other "another window" >/dev/null 2>&1 &
  SDL_VIDEODRIVER=x11 "$BIN" --frames 20000 --answer yes --script "$WORK/script.txt" --dump-state "$WORK/final.json" &
  EDITOR=$!
  W=$(timeout 60 xdotool search --sync --name "^Glimmerloom ver1.01$" | head -1)
  n=0; while [ ! -f "$WORK/ready.json" ] && [ $n -lt 600 ]; do sleep 0.1; n=$((n+1)); done
  M=$(timeout 60 xdotool search --sync --name "^other$" | head -1)
  xdotool windowactivate --sync "$W"; sleep 0.5
  xdotool mousemove 1590 890; sleep 0.6          # the pointer outside the window
  xdotool mousemove --window "$W" 640 400; sleep 0.3
  xdotool mousedown 3; xdotool keydown Right; sleep 0.8
  xdotool windowactivate --sync "$M"; sleep 0.3  # away, both still held
  xdotool mousemove 100 100; sleep 0.3
  xdotool keyup Right; xdotool mouseup 3; sleep 1.5
  xdotool windowactivate --sync "$W"; sleep 0.5
  xdotool key Escape
  # However the run went, it ends here.
  n=0; while kill -0 $EDITOR 2>/dev/null && [ $n -lt 300 ]; do sleep 0.1; n=$((n+1)); done
  kill $EDITOR 2>/dev/null
  wait $EDITOR
' sh "$BIN" "$WORK"
