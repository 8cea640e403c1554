#!/usr/bin/env bash
# Takes the README's pictures again: runs the tests that draw them (the simulation console and the
# result monitor as whole programs under Xvfb, the timing page in a race from the track simulator,
# a printed result page) and copies their screenshots into docs/.
set -euo pipefail
. "$(dirname "$0")/env.sh"

"$src_dir/scripts/setup.sh"
configure_build build -DRAVELO_SANITIZE=OFF -DRAVELO_TSAN=OFF
cmake --build "$src_dir/build" -j "$jobs"
ctest --test-dir "$src_dir/build" --output-on-failure -j "$jobs" \
  -R 'ConsoleXvfbCommandLine|ResultMonitorConsoleXvfbTest|ARaceFromTheTrackSimulatorIsPaintedInTheResultsWithinTheListsBound|PrintEndToEndTest'
shots="$src_dir/build/screenshots"
mkdir -p "$src_dir/docs"
cp "$shots/xvfb-simulation-console.png" "$src_dir/docs/simulation-console.png"
cp "$shots/TimingRaceMid.png" "$src_dir/docs/live-results.png"
cp "$shots/xvfb_resultmonitor_page.png" "$src_dir/docs/result-monitor.png"
cp "$shots/printing_race_pdf_page1.png" "$src_dir/docs/print-out.png"
echo "pictures in $src_dir/docs"
