#!/usr/bin/env bash
# Fuzzing campaigns on the targets of fuzz/ (clang, libFuzzer, ASan, UBSan).
#   scripts/fuzz.sh SECONDS [JOBS] [TARGET...]
# runs each target (all when none is named) for SECONDS with JOBS parallel
# workers (default 1) in one run of libFuzzer's fork mode, starting from the
# checked-in seed corpus and the corpus the last campaign left in
# build-fuzz/campaign/<target>. Findings land in build-fuzz/campaign/findings;
# the last status line of each target (executions, coverage, features) goes
# to build-fuzz/campaign/summary.txt.
#   scripts/fuzz.sh --smoke
# runs every target over its seeds for a fixed, small number of inputs (the
# test script does this).
#   scripts/fuzz.sh --build
# builds the targets only (the test script does this ahead, beside other work).
set -euo pipefail
. "$(dirname "$0")/env.sh"

# Every target has its seeds folder of the same name in fuzz/corpus.
mapfile -t targets_all < <(cd "$(dirname "$0")/../fuzz/corpus" && ls -d -- */ | tr -d /)
smoke_runs=2000

"$src_dir/scripts/setup.sh"
CC=clang CXX=clang++ configure_build build-fuzz -DRAVELO_FUZZ=ON -DRAVELO_BENCH=OFF
cmake --build "$src_dir/build-fuzz" -j "$jobs" --target ravelo_fuzz_targets
[ "${1:-}" != "--build" ] || exit 0

bin="$src_dir/build-fuzz/fuzz"
corpus="$src_dir/fuzz/corpus"
# The targets write their files below TMPDIR: memory is much faster than disk.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then
  export TMPDIR=/dev/shm
fi
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"

if [ "${1:-}" = "--smoke" ]; then
  # The targets run side by side, as many at once as there are cores; a failing one's log is
  # printed, and every target runs whatever another found.
  smoke_one() {
    local target="$1" scratch status=0
    scratch="$(mktemp -d)"
    "$bin/fuzz_$target" -runs="$smoke_runs" -max_len=4096 -seed=1 -print_final_stats=0 \
      "$scratch" "$corpus/$target" >"$scratch.log" 2>&1 || status=$?
    if [ "$status" -eq 0 ]; then
      echo "fuzz_$target: $smoke_runs inputs"
    else
      echo "fuzz_$target: $smoke_runs inputs: failed (status $status)"
      cat "$scratch.log" >&2
    fi
    rm -rf "$scratch" "$scratch.log"
    return "$status"
  }
  status=0
  running=0
  for target in "${targets_all[@]}"; do
    if [ "$running" -ge "$jobs" ]; then
      wait -n || status=1
      running=$(( running - 1 ))
    fi
    smoke_one "$target" &
    running=$(( running + 1 ))
  done
  while [ "$running" -gt 0 ]; do
    wait -n || status=1
    running=$(( running - 1 ))
  done
  exit "$status"
fi

seconds="${1:?usage: $0 SECONDS [JOBS] [TARGET...] | --smoke}"
workers="${2:-1}"
shift $(( $# >= 2 ? 2 : 1 ))
selected=("$@")
[ ${#selected[@]} -gt 0 ] || selected=("${targets_all[@]}")

campaign="$src_dir/build-fuzz/campaign"
mkdir -p "$campaign/findings"
for target in "${selected[@]}"; do
  work="$campaign/$target"
  mkdir -p "$work"
  log="$campaign/$target.log"
  echo "fuzz_$target: ${seconds}s, $workers workers"
  status=0
  (cd "$campaign/findings" && "$bin/fuzz_$target" -fork="$workers" -max_total_time="$seconds" -max_len=8192 \
     -ignore_crashes=1 -artifact_prefix="$campaign/findings/$target-" "$work" "$corpus/$target") >"$log" 2>&1 || status=$?
  line="$(grep -E '^#[0-9]+' "$log" | tail -1 || true)"
  echo "$target (exit $status): $line" | tee -a "$campaign/summary.txt"
done
