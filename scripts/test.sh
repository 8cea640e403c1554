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
# A sanitizer build compiles only the tests its pass runs; each pass's build runs beside
# the tests of the pass before it. Each pass ends with its wall time, its test count and
# the compiler cache's hits during its build; the run ends with its whole wall time.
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
# Every tracked C++ file is laid out by the root .clang-format.
"$src_dir/scripts/check-format.sh"

# The passes' trees and what their builds and tests are given.
pass_dir() { case "$1" in normal) echo build ;; asan) echo build-asan ;; tsan) echo build-tsan ;; esac; }
pass_args() {
  case "$1" in
    normal) echo -DRAVELO_SANITIZE=OFF -DRAVELO_TSAN=OFF ;;
    asan) echo -DRAVELO_SANITIZE=ON -DRAVELO_TSAN=OFF ;;
    tsan) echo -DRAVELO_TSAN=ON -DRAVELO_SANITIZE=OFF ;;
  esac
}

# build_pass <name>: configures and builds the pass's tree (asan: the fuzz targets too).
# Warnings fail the build here, so they fail CI. Explicit returns: a caller that takes the
# status turns off set -e here.
build_pass() {
  local name="$1" dir
  dir="$(pass_dir "$name")"
  # shellcheck disable=SC2046
  configure_build "$dir" -DRAVELO_WERROR=ON -DRAVELO_CHECKS=ON $(pass_args "$name") || return
  cmake --build "$src_dir/$dir" -j "$jobs" || return
  if [ "$name" = asan ]; then
    "$src_dir/scripts/fuzz.sh" --build || return
  fi
}

# run_tests <name> [label]: the pass's tests, through $test_wrapper when that is set.
run_tests() {
  local name="$1" label="${2:-}" dir
  dir="$(pass_dir "$name")"
  # Sanitized program tests run several times slower: three in four as many at once
  # keeps their waits for peers and servers from timing out on a full machine (six on
  # eight cores keep four and a half of them busy).
  local test_jobs="$jobs"
  [ "$name" = normal ] || test_jobs=$(( jobs > 3 ? jobs * 3 / 4 : jobs ))
  local args=(--test-dir "$src_dir/$dir" --output-on-failure -j "$test_jobs" --timeout 300)
  if [ -n "$label" ]; then
    args+=(-L "$label")
  fi
  ${test_wrapper:-} ctest "${args[@]}"
}

# The ThreadSanitizer pass's tests. Every process writes its reports into one folder,
# the peer programs that the tests start included (their own output goes
# to files that a passing test deletes); any report fails the pass.
tsan_tests() {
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
    run_tests tsan threads || status=$?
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

# test_pass <name>: the pass's tests (asan: then every fuzz target over its seeds and a
# few thousand inputs more).
test_pass() {
  case "$1" in
    normal) run_tests normal ;;
    asan)
      ASAN_OPTIONS=detect_leaks=1 run_tests asan || return
      "$src_dir/scripts/fuzz.sh" --smoke ;;
    tsan) tsan_tests ;;
  esac
}

# The cache's hit and miss counters, "hits misses".
cache_counters() {
  command -v ccache >/dev/null 2>&1 || { echo "0 0"; return; }
  ccache --print-stats 2>/dev/null | awk '$1 == "direct_cache_hit" || $1 == "preprocessed_cache_hit" { h += $2 }
    $1 == "cache_miss" { m = $2 } END { print h + 0, m + 0 }'
}

# measured_build <name> <figures file>: build_pass, then "<start> <hits> <misses> <status>"
# into the file (the cache's counts during the build: nothing else compiles meanwhile).
measured_build() {
  local name="$1" out="$2" start before status=0
  start=$(date +%s)
  before=$(cache_counters)
  build_pass "$name" || status=$?
  read -r h0 m0 <<<"$before"
  read -r h1 m1 < <(cache_counters)
  echo "$start $(( h1 - h0 )) $(( m1 - m0 )) $status" >"$out"
  return "$status"
}

figures="$(mktemp -d)"
trap 'rm -rf "$figures"' EXIT
all_start=$(date +%s)
measured_build "${passes[0]}" "$figures/${passes[0]}" || true
for i in "${!passes[@]}"; do
  name="${passes[$i]}"
  next="${passes[$((i + 1))]:-}"
  read -r start hits misses status <"$figures/$name"
  # The next pass builds while this one's tests run, at the lowest priority for the processor
  # and the disk: the tests wait on their peers and timers and leave cores idle, and they
  # come first.
  if [ -n "$next" ]; then
    (
      renice -n 19 -p "$BASHPID" >/dev/null
      ionice -c 3 -p "$BASHPID" 2>/dev/null || true
      measured_build "$next" "$figures/$next"
    ) >"$figures/$next.log" 2>&1 &
    next_build=$!
  fi
  if [ "$status" -eq 0 ]; then
    test_pass "$name" || status=$?
  fi
  dir="$(pass_dir "$name")"
  tests=$(ctest --test-dir "$src_dir/$dir" -N $([ "$name" = tsan ] && echo "-L threads") 2>/dev/null |
          awk '/^Total Tests:/ { print $3 }')
  rate=0
  [ $(( hits + misses )) -eq 0 ] || rate=$(( 100 * hits / (hits + misses) ))
  echo "== pass $name: $(( $(date +%s) - start )) s from its build's start, ${tests:-0} tests, compiler cache $hits hits / $misses misses ($rate %), $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
  if [ -n "$next" ]; then
    wait "$next_build" || true
    echo "== the $next pass's build, beside the tests above:"
    cat "$figures/$next.log"
  fi
  # A failing pass ends the run.
  [ "$status" -eq 0 ] || exit 1
done
echo "== every pass: $(( $(date +%s) - all_start )) s"
