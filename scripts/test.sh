#!/usr/bin/env bash
# Installs what is missing, builds and runs every test, pass by pass:
#   normal  the normal build and every test
#   asan    an AddressSanitizer/UBSan build and every test but those of the embedded
#           browser (label "web") and RAVELO_ASAN_LEFT_OUT_GUI_TESTS in
#           cmake/RaveloTest.cmake; then a short run of every fuzz target
#   tsan    a ThreadSanitizer build and the tests labelled "threads"
#   scripts/test.sh               every pass
#   scripts/test.sh --quick       the normal pass only
#   scripts/test.sh --pass NAME   one pass alone (--sanitize = asan, --tsan = tsan)
# A sanitizer build compiles only the tests its pass runs. Every pass runs to its end
# whatever an earlier one found; each ends with a line of its outcome, wall time, test
# count and the compiler cache's hits during it, and the run ends with these lines
# again, one per pass, and the worst status of them all.
# Every build here has the thread-ownership checks (RAVELO_CHECKS) compiled in.
set -euo pipefail
. "$(dirname "$0")/env.sh"

passes=(normal asan tsan)
case "${1:-}" in
  --quick) passes=(normal) ;;
  --sanitize) passes=(asan) ;;
  --tsan) passes=(tsan) ;;
  --pass)
    case "${2:-}" in
      normal | asan | tsan) passes=("$2") ;;
      *) echo "usage: $0 [--quick|--pass normal|asan|tsan|--sanitize|--tsan]" >&2; exit 2 ;;
    esac ;;
  "") ;;
  *) echo "usage: $0 [--quick|--pass normal|asan|tsan|--sanitize|--tsan]" >&2; exit 2 ;;
esac

"$src_dir/scripts/setup.sh"
# The worst status so far and the summary lines printed at the end.
worst=0
summary=()
note_status() {
  [ "$1" -le "$worst" ] || worst="$1"
}
# Every tracked C++ file is laid out by the root .clang-format; a file that is not
# fails the run, after the passes.
format_status=0
"$src_dir/scripts/check-format.sh" || format_status=$?
note_status "$format_status"
[ "$format_status" -eq 0 ] || summary+=("== format: failed (status $format_status)")

# run_suite <dir> <label or ""> [cmake args...]; the test command is run
# through $test_wrapper when that is set.
run_suite() {
  local dir="$1" label="$2"; shift 2
  # Warnings fail the build here, so they fail CI. Explicit returns: a caller
  # that takes the status turns off set -e here.
  configure_build "$dir" -DRAVELO_WERROR=ON -DRAVELO_CHECKS=ON "$@" || return
  cmake --build "$src_dir/$dir" -j "$jobs" || return
  # Sanitized program tests run several times slower: three in four as many at once
  # keeps their waits for peers and servers from timing out on a full machine (six on
  # eight cores keep four and a half of them busy).
  local test_jobs="$jobs"
  case " $* " in
    *" -DRAVELO_SANITIZE=ON "* | *" -DRAVELO_TSAN=ON "*) test_jobs=$(( jobs > 3 ? jobs * 3 / 4 : jobs )) ;;
  esac
  local args=(--test-dir "$src_dir/$dir" --output-on-failure -j "$test_jobs" --timeout 300)
  if [ -n "$label" ]; then
    args+=(-L "$label")
  fi
  rm -f "$src_dir/$dir/Testing/Temporary/LastTestsFailed.log"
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

# The cache's hit and miss counters, "hits misses".
cache_counters() {
  command -v ccache >/dev/null 2>&1 || { echo "0 0"; return; }
  ccache --print-stats 2>/dev/null | awk '$1 == "direct_cache_hit" || $1 == "preprocessed_cache_hit" { h += $2 }
    $1 == "cache_miss" { m = $2 } END { print h + 0, m + 0 }'
}

# run_pass <name>: the pass, then one line with its figures.
run_pass() {
  local name="$1" start before after status=0
  start=$(date +%s)
  before=$(cache_counters)
  case "$name" in
    normal) run_suite build "" -DRAVELO_SANITIZE=OFF -DRAVELO_TSAN=OFF || status=$? ;;
    asan)
      ASAN_OPTIONS=detect_leaks=1 run_suite build-asan "" -DRAVELO_SANITIZE=ON -DRAVELO_TSAN=OFF || status=$?
      # Every fuzz target over its seeds and a few thousand inputs more, whatever the tests found.
      local fuzz=0
      "$src_dir/scripts/fuzz.sh" --smoke || fuzz=$?
      [ "$status" -ne 0 ] || status="$fuzz" ;;
    tsan) tsan_pass || status=$? ;;
  esac
  after=$(cache_counters)
  local dir=build tests
  case "$name" in asan) dir=build-asan ;; tsan) dir=build-tsan ;; esac
  tests=$(ctest --test-dir "$src_dir/$dir" -N $([ "$name" = tsan ] && echo "-L threads") 2>/dev/null |
          awk '/^Total Tests:/ { print $3 }')
  read -r h0 m0 <<<"$before"
  read -r h1 m1 <<<"$after"
  local hits=$(( h1 - h0 )) misses=$(( m1 - m0 )) rate=0
  [ $(( hits + misses )) -eq 0 ] || rate=$(( 100 * hits / (hits + misses) ))
  local outcome=passed
  [ "$status" -eq 0 ] || outcome="failed (status $status)"
  local line="== pass $name: $outcome, $(( $(date +%s) - start )) s, ${tests:-0} tests, compiler cache $hits hits / $misses misses ($rate %), $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
  echo "$line"
  summary+=("$line")
  # The failed tests' names go into the closing lines too: a long log is often read
  # only at its end.
  local failed="$src_dir/$dir/Testing/Temporary/LastTestsFailed.log"
  if [ "$status" -ne 0 ] && [ -s "$failed" ]; then
    while IFS= read -r test; do
      summary+=("   failed in $name: ${test#*:}")
    done <"$failed"
  fi
  return "$status"
}

for pass in "${passes[@]}"; do
  status=0
  run_pass "$pass" || status=$?
  note_status "$status"
done
echo
printf '%s\n' "${summary[@]}"
exit "$worst"
