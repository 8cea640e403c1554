#!/usr/bin/env bash
# Installs what is missing, builds RaveloConsole and RaveloServer into one program folder and
# starts RaveloConsole without a command line: its launch pad starts the server beside it when
# none runs. Arguments pass on to the console ("<host> <console name>" starts one preset).
set -euo pipefail
. "$(dirname "$0")/env.sh"

"$src_dir/scripts/setup.sh"
configure_build build -DRAVELO_SANITIZE=OFF -DRAVELO_TSAN=OFF -DRAVELO_CHECKS=OFF
cmake --build "$src_dir/build" -j "$jobs" --target RaveloConsole RaveloServer
exec "$src_dir/build/server/RaveloConsole" "$@"
