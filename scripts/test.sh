#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
#   scripts/test.sh            normal build and all tests, all tests again under
#                              AddressSanitizer/UBSan with a short run of every
#                              fuzz target, then the tests labelled "threads"
#                              under ThreadSanitizer
#   scripts/test.sh --quick    normal build and tests only
#   scripts/test.sh --sanitize the AddressSanitizer/UBSan pass only
#   scripts/test.sh --tsan     the ThreadSanitizer pass only
# Every build here has the thread-ownership checks (RAVELO_CHECKS) compiled in.
set -euo pipefail
. "$(dirname "$0")/env.sh"

mode=full
case "${1:-}" in
  --quick) mode=quick ;;
  --sanitize) mode=sanitize ;;
  --tsan) mode=tsan ;;
  "") ;;
  *) echo "usage: $0 [--quick|--sanitize|--tsan]" >&2; exit 2 ;;
esac

"$src_dir/scripts/setup.sh"
# Every tracked C++ file is laid out by the root .clang-format.
"$src_dir/scripts/check-format.sh"

# run_suite <dir> <label or ""> [cmake args...]; the test command is run
# through $test_wrapper when that is set.
run_suite() {
  local dir="$1" label="$2"; shift 2
  # Warnings fail the build here, so they fail CI. Explicit returns: a caller
  # that takes the status turns off set -e here.
  configure_build "$dir" -DRAVELO_WERROR=ON -DRAVELO_CHECKS=ON "$@" || return
  cmake --build "$src_dir/$dir" -j "$jobs" || return
  # Sanitized program tests run several times slower: half as many at once keeps
  # their waits for peers and servers from timing out on a full machine.
  local test_jobs="$jobs"
  case " $* " in
    *" -DRAVELO_SANITIZE=ON "* | *" -DRAVELO_TSAN=ON "*) test_jobs=$(( jobs > 3 ? jobs / 2 : jobs )) ;;
  esac
  local args=(--test-dir "$src_dir/$dir" --output-on-failure -j "$test_jobs" --timeout 300)
  if [ -n "$label" ]; then
    args+=(-L "$label")
  fi
  ${test_wrapper:-} ctest "${args[@]}"
}

# The ThreadSanitizer pass. Every process writes its reports into one folder,
# the peer programs that the tests start included (their own output goes
# to files that a passing test deletes); any report fails the pass.
tsan_pass() {
  local reports="$src_dir/build-tsan/tsan-reports"
  rm -rf "$reports"
  mkdir -p "$reports"
  # This runtime maps its shadow memory at fixed addresses, which a kernel
  # with more than 28 bits of mmap randomisation can collide with; without
  # address randomisation the layout is the one it expects.
  local test_wrapper=""
  local bits
  bits="$(cat /proc/sys/vm/mmap_rnd_bits 2>/dev/null || echo 0)"
  if [ "$bits" -gt 28 ]; then
    test_wrapper="setarch $(uname -m) -R"
  fi
  local status=0
  TSAN_OPTIONS="log_path=$reports/report log_exe_name=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}" \
    run_suite build-tsan threads -DRAVELO_TSAN=ON -DRAVELO_SANITIZE=OFF || status=$?
  local found=("$reports"/report.*)
  if [ -e "${found[0]}" ]; then
    for report in "${found[@]}"; do
      echo "=== ThreadSanitizer: ${report##*/}"
      cat "$report"
    done
    echo "ThreadSanitizer reported ${#found[@]} process(es); see above." >&2
    return 1
  fi
  return "$status"
}

if [ "$mode" = full ] || [ "$mode" = quick ]; then
  run_suite build "" -DRAVELO_SANITIZE=OFF -DRAVELO_TSAN=OFF
fi
if [ "$mode" = full ] || [ "$mode" = sanitize ]; then
  ASAN_OPTIONS=detect_leaks=1 run_suite build-asan "" -DRAVELO_SANITIZE=ON -DRAVELO_TSAN=OFF
  # Every fuzz target over its seeds and a few thousand inputs more.
  "$src_dir/scripts/fuzz.sh" --smoke
fi
if [ "$mode" = full ] || [ "$mode" = tsan ]; then
  tsan_pass
fi
