#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test, headless.
#   scripts/test.sh              Release build in build/
#   scripts/test.sh --sanitize   AddressSanitizer + UndefinedBehaviorSanitizer
#                                build in build-sanitize/, leak checking on
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

if [ "${1:-}" = "--sanitize" ]; then
  # Every report stops the program with a failure; leaks of third-party
  # libraries only are suppressed (see scripts/sanitizer-suppressions.txt).
  # The leak checker does not follow the C library's dynamic thread-local
  # blocks itself: after the GL driver's threads come and go it can read a
  # stale block range and crash while it stops the world. Those blocks stay
  # reachable through each thread's own control block, which it scans anyway.
  supp="$PWD/scripts/sanitizer-suppressions.txt"
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1:detect_stack_use_after_return=1:check_initialization_order=1:intercept_tls_get_addr=0"
  export LSAN_OPTIONS="suppressions=$supp:print_suppressions=0"
  export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
  cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" \
    -DGLIMMERLOOM_SANITIZE=ON -DGLIMMERLOOM_BENCH=OFF >/dev/null
  cmake --build build-sanitize -j"$(nproc)"
  xvfb-run -a -s "-screen 0 1600x900x24" ctest --test-dir build-sanitize --output-on-failure -j"$(nproc)"
  exit 0
fi

scripts/build.sh
# Tests that open a real window use a virtual X display; the rest run without one.
xvfb-run -a -s "-screen 0 1600x900x24" ctest --test-dir build --output-on-failure -j"$(nproc)"
