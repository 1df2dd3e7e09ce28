#!/usr/bin/env bash
# The editor's frame time, one build against another, side by side: the
# default scene and a full particle pool, each run headless with a fixed step
# and a seed, the two builds in turn (A B, then B A, ...) for ROUNDS rounds.
# A frame's time is the wall time between two state dumps a run writes
# FRAMES steps apart, once the scene is steady (start-up and the pool
# filling up are left out), divided by FRAMES. Prints every round and the
# medians, and the ratio after/before (the median of the rounds' ratios).
#   scripts/frame-ratio.sh [--rounds N] [--frames N] [BEFORE [AFTER]]
# BEFORE and AFTER are commits (built from scratch in build-frame-ratio/,
# editor and importer only) or "." for this tree's build/ (built if missing).
# Defaults: BEFORE 8ff5028 (the editor before its particles became a library
# of their own), AFTER ".".
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
rounds=10
frames=100
while [ $# -gt 0 ]; do
  case "$1" in
    --rounds) rounds="$2"; shift 2 ;;
    --frames) frames="$2"; shift 2 ;;
    *) break ;;
  esac
done
before="${1:-8ff5028}"
after="${2:-.}"

# The folder of a build's binaries, built when missing.
build_of() {
  local rev="$1"
  if [ "$rev" = "." ]; then
    if [ ! -x build/glimmerloom ] || [ ! -x build/glimmerloom_import ]; then
      scripts/build.sh --target glimmerloom glimmerloom_import >&2
    fi
    echo "$root/build"
    return
  fi
  local sha dir
  sha="$(git rev-parse --short "$rev^{commit}")"
  dir="$root/build-frame-ratio/$sha"
  if [ ! -x "$dir/build/glimmerloom" ] || [ ! -x "$dir/build/glimmerloom_import" ]; then
    rm -rf "$dir/src"
    mkdir -p "$dir/src"
    git archive "$sha" | tar -x -C "$dir/src"
    local launcher=()
    if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache); fi
    cmake -S "$dir/src" -B "$dir/build" -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" \
      -DGLIMMERLOOM_TESTS=OFF -DGLIMMERLOOM_BENCH=OFF >/dev/null
    cmake --build "$dir/build" -j"$(nproc)" --target glimmerloom glimmerloom_import >&2
  fi
  echo "$dir/build"
}
bin_a="$(build_of "$before")"
bin_b="$(build_of "$after")"

work="$(mktemp -d "${TMPDIR:-/tmp}/glimmerloom-frames.XXXXXX")"
trap 'rm -rf "$work"' EXIT
# Both builds read the same copy of data/ (and write their log there).
cp -r data "$work/data"
cd "$work"

# The full pool: 32 emitters over four textures living 200 updates (32 x 199
# > 4096: the pool fills in 128 updates and stays full), small squares so the
# software rasteriser does not hide the rest of the frame.
{
  printf '{"format": "glimmerloom-effect", "version": 1, "emitters": {"count": 32, "edit_index": 0, "slots": ['
  for i in $(seq 0 31); do
    [ "$i" -gt 0 ] && printf ', '
    printf '{"inUse": 1, "center": [0, 0, 0], "speed": [1, 1, 1], "velocity": [1, 1, 1], "color": [0.5, 0.2, 0.8, 1], '
    printf '"radius": 1, "theta": 628, "theta_offset": 0, "phy": 628, "phy_offset": 0, "life": 200, '
    printf '"textureIndex": %d, "reserved": [0, 0, 0]}' $((i % 4))
  done
  printf ']}, "globals": {"gravity": [0, 0, 0], "ambient": [0, 0, 0], "rotation": [0, 0, 0], "add": true, '
  printf '"sub": false, "auto_rotation": false, "lighting": false}, "scene": {"dome": {"position": [0, 0, 0], '
  printf '"radius": 200, "divisions": 10}, "field": {"corner": [-250, 0, 250], "rows": 50, "columns": 50, '
  printf '"block_size": 10}, "wall": {"corner": [-250, 250, 250], "rows": 50, "columns": 50, "block_size": 10}, '
  printf '"clear_color": [0.75, 0.75, 0.75, 0]}, "textures": ['
  for i in 1 2 3 4; do
    [ "$i" -gt 1 ] && printf ', '
    printf '{"file": "data/TEXTURE/effect00%d.jpg", "name": "data\\\\TEXTURE\\\\effect00%d.jpg"}' "$i" "$i"
  done
  printf ']}\n'
} > full-pool.glfx

# A frame of one build and scene, in milliseconds of wall time and of the
# process's processor time (all its threads, the software rasteriser's
# included), as "wall cpu": one run that writes a state dump after step FIRST
# and another FRAMES steps later, timed between the two dumps' writes (the
# second dump's own writing included, a few milliseconds). On a shared
# machine the processor time is the steadier of the two. The run must end
# well and, for the full pool, with the pool full.
frame_ms() {
  local bin="$1" scene="$2" first
  first=$([ "$scene" = full ] && echo 130 || echo 110)
  local last=$((first + frames))
  rm -f "$work/first.json" "$work/last.json"
  printf '@%d dump %s\n@%d dump %s\n' "$first" "$work/first.json" "$last" "$work/last.json" > "$work/times.txt"
  local args=(--headless --fixed-step --seed 7 --answer ok --frames $((last + 10)) --script "$work/times.txt")
  [ "$scene" = full ] && args+=("$work/full-pool.glfx")
  "$bin/glimmerloom" "${args[@]}" >"$work/out.txt" 2>&1 &
  local pid=$! ticks=$(getconf CLK_TCK) c1 c2
  # Dumps are renamed into place whole, so one that exists is written.
  while [ ! -e "$work/first.json" ] && kill -0 "$pid" 2>/dev/null; do sleep 0.01; done
  c1=$(awk '{ print $14 + $15 }' "/proc/$pid/stat" 2>/dev/null || echo 0)
  while [ ! -e "$work/last.json" ] && kill -0 "$pid" 2>/dev/null; do sleep 0.01; done
  c2=$(awk '{ print $14 + $15 }' "/proc/$pid/stat" 2>/dev/null || echo 0)
  wait "$pid" || { echo "frame-ratio: $bin failed" >&2; cat "$work/out.txt" >&2; exit 1; }
  [ -e "$work/last.json" ] || { echo "frame-ratio: $bin wrote no dumps" >&2; cat "$work/out.txt" >&2; exit 1; }
  if [ "$scene" = full ]; then
    local live
    live=$(grep -o '"live": *[0-9]*' "$work/last.json" | head -1 | grep -o '[0-9]*$')
    [ "$live" -ge 4000 ] || { echo "frame-ratio: only $live particles live" >&2; exit 1; }
  fi
  awk -v s="$(stat -c %.9Y "$work/first.json")" -v l="$(stat -c %.9Y "$work/last.json")" -v n="$frames" \
    -v c1="$c1" -v c2="$c2" -v t="$ticks" 'BEGIN { printf "%.3f %.3f", (l - s) * 1000 / n, (c2 - c1) * 1000 / t / n }'
}

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.4f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

echo "frame-ratio: before $before ($bin_a), after $after ($bin_b); $rounds rounds of $frames frames"
echo "(milliseconds a frame: wall time, then processor time)"
for scene in default full; do
  : > "$work/rounds.txt"
  for round in $(seq 1 "$rounds"); do
    if [ $((round % 2)) -eq 1 ]; then
      a=$(frame_ms "$bin_a" "$scene"); b=$(frame_ms "$bin_b" "$scene")
    else
      b=$(frame_ms "$bin_b" "$scene"); a=$(frame_ms "$bin_a" "$scene")
    fi
    echo "$a $b" | awk -v scene="$scene" -v round="$round" '{
      printf "%-8s round %2d: before %8.2f %8.2f  after %8.2f %8.2f  after/before %.4f %.4f\n",
        scene, round, $1, $2, $3, $4, $3 / $1, $4 / $2 }' | tee -a "$work/rounds.txt"
  done
  # Medians of every column.
  for col in 5 6 8 9 11 12; do awk -v c="$col" '{ print $c }' "$work/rounds.txt" | median > "$work/col$col"; done
  printf '%-8s median:   before %8.2f %8.2f  after %8.2f %8.2f  after/before %.4f %.4f\n' "$scene" \
    "$(cat "$work/col5")" "$(cat "$work/col6")" "$(cat "$work/col8")" "$(cat "$work/col9")" \
    "$(cat "$work/col11")" "$(cat "$work/col12")"
done
