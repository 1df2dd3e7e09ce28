#!/usr/bin/env bash
# Builds the libFuzzer harnesses in fuzz/ with clang into build-fuzz/ and runs
# each for SECONDS (default 60) from its committed corpus in fuzz/corpus/.
# New inputs go to build-fuzz/corpus/ (the committed corpus is not changed);
# a crashing input is left as build-fuzz/crash-* and fails the run.
#   scripts/fuzz.sh [seconds] [fuzzer...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
shift || true
scripts/install-deps.sh
cmake -S . -B build-fuzz -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" \
  -DGLIMMERLOOM_FUZZ=ON -DGLIMMERLOOM_TESTS=OFF -DGLIMMERLOOM_BENCH=OFF >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target fuzzers

fuzzers=("$@")
if [ ${#fuzzers[@]} -eq 0 ]; then
  fuzzers=(fuzz_image fuzz_script fuzz_command_line fuzz_import_answer fuzz_x_bounds fuzz_model_import fuzz_emitter_file fuzz_effect_file fuzz_effect_load)
fi
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/scripts/sanitizer-suppressions.txt:print_suppressions=0"
status=0
summary=()
for f in "${fuzzers[@]}"; do
  work="build-fuzz/corpus/$f"
  mkdir -p "$work"
  log="build-fuzz/$f.log"
  echo "--- $f: ${seconds}s"
  # Importing runs a process per input; give it the longer per-input time.
  if "build-fuzz/fuzz/$f" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 -max_len=65536 \
       -print_final_stats=1 -artifact_prefix="build-fuzz/crash-$f-" "$work" "fuzz/corpus/$f" >"$log" 2>&1; then
    result="ok"
  else
    result="FAILED (see $log)"
    status=1
    tail -40 "$log"
  fi
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo "?")
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*' || echo "?")
  summary+=("$(printf '%-20s %-8s runs %-10s coverage %s' "$f" "$result" "$runs" "$cov")")
done
echo
printf '%s\n' "${summary[@]}"
exit $status
