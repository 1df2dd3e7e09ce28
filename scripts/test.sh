#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test, headless.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
# Tests that open a real window use a virtual X display; the rest run without one.
xvfb-run -a -s "-screen 0 1600x900x24" ctest --test-dir build --output-on-failure -j"$(nproc)"
