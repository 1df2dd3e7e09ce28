#!/usr/bin/env bash
# Installs what is missing, builds, and starts the editor from the repository
# root (where data/ lives). Arguments go to the editor, e.g. an emitter file:
#   scripts/run.sh effect.bin
#   scripts/run.sh --headless --frames 120 --screenshot shot.png
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh --target glimmerloom

headless=0
for a in "$@"; do [ "$a" = "--headless" ] && headless=1; done
if [ "$headless" -eq 0 ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  cat >&2 <<'MSG'
No display found (neither DISPLAY nor WAYLAND_DISPLAY is set), so the editor
window cannot open. To run without a display, add --headless, for example:
  scripts/run.sh --headless --frames 120 --screenshot shot.png --answer ok
or start a virtual display first:
  xvfb-run -a -s "-screen 0 1600x900x24" scripts/run.sh
MSG
  exit 1
fi
exec ./build/glimmerloom "$@"
