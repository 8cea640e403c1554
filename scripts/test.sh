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
# A sanitizer build compiles only the tests its pass runs. Each pass after the first builds
# beside the tests of the one before it, at the lowest priority. Every pass runs to its end
# whatever an earlier one found; each ends with a line of its outcome, wall time (from its
# build's start), test count and its compiles' cache hits, and the run ends with these lines
# again, one per pass, the whole run's time and the worst status of them all.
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
# It runs beside the first build; its verdict comes at the end.
format_log="$(mktemp)"
"$src_dir/scripts/check-format.sh" >"$format_log" 2>&1 &
format_pid=$!

# Each pass's tree and the cmake arguments of its build.
pass_dir() {
  case "$1" in normal) echo build ;; asan) echo build-asan ;; tsan) echo build-tsan ;; esac
}
pass_args() {
  case "$1" in
    normal) echo "-DRAVELO_SANITIZE=OFF -DRAVELO_TSAN=OFF" ;;
    asan) echo "-DRAVELO_SANITIZE=ON -DRAVELO_TSAN=OFF" ;;
    tsan) echo "-DRAVELO_TSAN=ON -DRAVELO_SANITIZE=OFF" ;;
  esac
}

# build_pass <name>: configures and builds the pass's tree; every
# compile's cache outcome goes into the tree's own log, so a pass counts its hits even while
# another pass builds beside it. Explicit returns: a caller that takes the status turns off set -e.
build_pass() {
  local name="$1" dir
  dir=$(pass_dir "$name")
  mkdir -p "$src_dir/$dir"
  rm -f "$src_dir/$dir/ccache-stats.log"
  export CCACHE_STATSLOG="$src_dir/$dir/ccache-stats.log"
  # Warnings fail the build here, so they fail CI.
  # shellcheck disable=SC2046
  configure_build "$dir" -DRAVELO_WERROR=ON -DRAVELO_CHECKS=ON $(pass_args "$name") || return
  cmake --build "$src_dir/$dir" -j "$jobs" || return
}

# in_background <log> <command...>: the command in the background at the lowest priority, its
# output in the log and its pid in bg_pid.
in_background() {
  local log="$1"
  shift
  (
    renice -n 19 -p "$BASHPID" >/dev/null
    "$@"
  ) >"$log" 2>&1 &
  bg_pid=$!
}

# start_fuzz_build: the fuzz targets' build (clang), beside the asan tests that run before their
# short run.
fuzz_pid=""
start_fuzz_build() {
  mkdir -p "$src_dir/build-fuzz"
  in_background "$src_dir/build-fuzz/build.log" \
    env CCACHE_STATSLOG="$src_dir/build-asan/ccache-stats.log" "$src_dir/scripts/fuzz.sh" --build
  fuzz_pid=$bg_pid
}

# build_marked <name>: the pass's build, its end time then written to the tree's build.end.
build_marked() {
  local status=0
  build_pass "$1" || status=$?
  date +%s >"$src_dir/$(pass_dir "$1")/build.end"
  return "$status"
}

# start_build <name>: the pass's build in the background, beside the tests of the pass before it:
# those wait on peers, servers and windows most of the time (a quarter of the cores busy), and the
# build takes what they leave. Its output goes to the tree's build.log, its end time to build.end.
declare -A build_pid build_began
start_build() {
  local name="$1" dir
  dir=$(pass_dir "$name")
  mkdir -p "$src_dir/$dir"
  rm -f "$src_dir/$dir/build.end"
  in_background "$src_dir/$dir/build.log" build_marked "$name"
  build_pid[$name]=$bg_pid
  build_began[$name]=$(date +%s)
}

# run_tests <name>: the pass's tests; the test command is run through $test_wrapper when that is
# set.
run_tests() {
  local name="$1" dir label=""
  dir=$(pass_dir "$name")
  [ "$name" != tsan ] || label=threads
  # Sanitized program tests run several times slower: three in four as many at once
  # keeps their waits for peers and servers from timing out on a full machine (six on
  # eight cores keep four and a half of them busy).
  local test_jobs="$jobs"
  [ "$name" = normal ] || test_jobs=$(( jobs > 3 ? jobs * 3 / 4 : jobs ))
  local args=(--test-dir "$src_dir/$dir" --output-on-failure -j "$test_jobs" --timeout 300)
  if [ -n "$label" ]; then
    args+=(-L "$label")
  fi
  rm -f "$src_dir/$dir/Testing/Temporary/LastTestsFailed.log"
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
    run_tests tsan || status=$?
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

# test_pass <name>: the pass's tests.
test_pass() {
  local status=0
  case "$1" in
    normal) run_tests normal || status=$? ;;
    asan) ASAN_OPTIONS=detect_leaks=1 run_tests asan || status=$? ;;
    tsan) tsan_tests || status=$? ;;
  esac
  return "$status"
}

# fuzz_smoke: every fuzz target over its seeds and a few thousand inputs more, once their build
# beside the asan tests has ended.
fuzz_smoke() {
  local status=0
  wait "$fuzz_pid" || status=$?
  if [ "$status" -ne 0 ]; then
    cat "$src_dir/build-fuzz/build.log"
    return "$status"
  fi
  "$src_dir/scripts/fuzz.sh" --smoke
}

# The hits and misses of a pass's compiles, "hits misses".
cache_counters() {
  local log="$src_dir/$(pass_dir "$1")/ccache-stats.log"
  [ -f "$log" ] || { echo "0 0"; return; }
  awk '$1 == "direct_cache_hit" || $1 == "preprocessed_cache_hit" { h++ } $1 == "cache_miss" { m++ }
    END { print h + 0, m + 0 }' "$log"
}

# run_pass <name> <next>: the pass (its build already begun in the background, else built here
# first), the next pass's build begun beside its tests, then one line with its figures.
run_pass() {
  local name="$1" next="$2" dir start build_end status=0
  dir=$(pass_dir "$name")
  if [ -n "${build_pid[$name]:-}" ]; then
    start=${build_began[$name]}
    wait "${build_pid[$name]}" || status=$?
    build_end=$(cat "$src_dir/$dir/build.end" 2>/dev/null || date +%s)
    echo "== build of pass $name (beside the tests before it): $src_dir/$dir/build.log"
    if [ "$status" -eq 0 ]; then
      tail -n 3 "$src_dir/$dir/build.log"
    else
      cat "$src_dir/$dir/build.log"
    fi
  else
    start=$(date +%s)
    build_pass "$name" || status=$?
    build_end=$(date +%s)
  fi
  [ -z "$next" ] || start_build "$next"
  [ "$name" != asan ] || start_fuzz_build
  local tests_start
  tests_start=$(date +%s)
  [ "$status" -ne 0 ] || test_pass "$name" || status=$?
  # The fuzz targets run whatever the asan build and tests found.
  if [ "$name" = asan ]; then
    local fuzz=0
    fuzz_smoke || fuzz=$?
    [ "$status" -ne 0 ] || status="$fuzz"
  fi
  local tests
  tests=$(ctest --test-dir "$src_dir/$dir" -N $([ "$name" = tsan ] && echo "-L threads") 2>/dev/null |
          awk '/^Total Tests:/ { print $3 }')
  local hits misses rate=0
  read -r hits misses <<<"$(cache_counters "$name")"
  [ $(( hits + misses )) -eq 0 ] || rate=$(( 100 * hits / (hits + misses) ))
  local outcome=passed
  [ "$status" -eq 0 ] || outcome="failed (status $status)"
  local now
  now=$(date +%s)
  local line="== pass $name: $outcome, $(( now - start )) s (build $(( build_end - start )) s, tests $(( now - tests_start )) s), ${tests:-0} tests, compiler cache $hits hits / $misses misses ($rate %), $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg), $(free_gb) GB free"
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

# Free space where the trees are, in GB: a full disk fails a build with a linker's bus error
# or "No space left on device", so the start and every pass's line say how much there is.
free_gb() {
  df -Pk "$src_dir" | awk 'NR == 2 { print int($4 / 1048576) }'
}
# What the trees of every pass take at most (the asan tree 22 GB of it), and the compiler cache.
need_gb=40
[ ${#passes[@]} -gt 1 ] || need_gb=10
if [ "$(free_gb)" -lt "$need_gb" ]; then
  echo "== warning: $(free_gb) GB free under $src_dir; these passes' trees need about $need_gb GB" >&2
fi

run_start=$(date +%s)
for i in "${!passes[@]}"; do
  status=0
  run_pass "${passes[i]}" "${passes[i + 1]:-}" || status=$?
  note_status "$status"
done
format_status=0
wait "$format_pid" || format_status=$?
cat "$format_log"
rm -f "$format_log"
note_status "$format_status"
[ "$format_status" -eq 0 ] || summary+=("== format: failed (status $format_status)")
[ ${#passes[@]} -eq 1 ] || summary+=("== all passes: $(( $(date +%s) - run_start )) s, each build beside the tests of the pass before it")
echo
printf '%s\n' "${summary[@]}"
exit "$worst"
