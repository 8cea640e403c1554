#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
#   scripts/test.sh            normal build and all tests, then all tests
#                              again under AddressSanitizer/UBSan, then a
#                              short run of every fuzz target
#   scripts/test.sh --quick    normal build and tests only
#   scripts/test.sh --sanitize the sanitizer pass only
set -euo pipefail
. "$(dirname "$0")/env.sh"

mode=full
case "${1:-}" in
  --quick) mode=quick ;;
  --sanitize) mode=sanitize ;;
  "") ;;
  *) echo "usage: $0 [--quick|--sanitize]" >&2; exit 2 ;;
esac

"$src_dir/scripts/setup.sh"

run_suite() {
  local dir="$1" label="$2"; shift 2
  # Warnings fail the build here, so they fail CI.
  configure_build "$dir" -DRAVELO_WERROR=ON "$@"
  cmake --build "$src_dir/$dir" -j "$jobs"
  local args=(--test-dir "$src_dir/$dir" --output-on-failure -j "$jobs" --timeout 300)
  if [ -n "$label" ]; then
    args+=(-L "$label")
  fi
  ctest "${args[@]}"
}

if [ "$mode" != sanitize ]; then
  run_suite build "" -DRAVELO_SANITIZE=OFF
fi
if [ "$mode" != quick ]; then
  ASAN_OPTIONS=detect_leaks=1 run_suite build-asan "" -DRAVELO_SANITIZE=ON
  # Every fuzz target over its seeds and a few thousand inputs more.
  "$src_dir/scripts/fuzz.sh" --smoke
fi
