#!/usr/bin/env bash
# The particle runtime's own tests under ThreadSanitizer: the runtime alone
# (cmake -S runtime), built with -fsanitize=thread in build-tsan/, then
# glfx_tests run with every report fatal. Quick: nothing of the editor is built.
#   scripts/test-runtime-tsan.sh [gtest filter]
set -euo pipefail
cd "$(dirname "$0")/.."
filter="${1:-*}"

launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache); fi
flags="-fsanitize=thread -fno-omit-frame-pointer -g -O1"
cmake -S runtime -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO= \
  -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread -DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=thread >/dev/null
cmake --build build-tsan --target glfx_tests -j"$(nproc)"

# A report stops the run with a failure; the second exit code is the
# sanitizer's own, so a report is never mistaken for a failed test.
export TSAN_OPTIONS="halt_on_error=1:exitcode=66:second_deadlock_stack=1"
run=(build-tsan/glfx_tests --gtest_filter="$filter")
# The sanitizer maps its shadow memory at fixed places; with the kernel's
# wider address randomisation that can fail before main, so run without it
# when the sanitizer says so.
if ! out="$("${run[@]}" 2>&1)"; then
  if grep -q "ThreadSanitizer: unexpected memory mapping" <<<"$out" && command -v setarch >/dev/null; then
    setarch "$(uname -m)" -R "${run[@]}"
  else
    printf '%s\n' "$out"
    exit 1
  fi
else
  printf '%s\n' "$out"
fi
