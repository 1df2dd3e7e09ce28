#!/usr/bin/env bash
# Configures and builds the editor (Release) into build/.
# Usage: scripts/build.sh [extra cmake targets...]
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$(nproc)" "$@"
