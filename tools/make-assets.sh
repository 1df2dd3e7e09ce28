#!/usr/bin/env bash
# Builds the asset generator and rewrites everything under data/ from the
# repository root. Output is deterministic: rerunning gives identical files.
# Usage: tools/make-assets.sh [build-dir]   (default: build-assets/, ignored by git)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build-assets"}

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release \
      -DGLIMMERLOOM_TESTS=OFF -DGLIMMERLOOM_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target glimmerloom_assets

cd "$root"
"$build/glimmerloom_assets"
