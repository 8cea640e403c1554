#!/usr/bin/env bash
# Installs what is missing, builds RaveloServer and starts it on its default
# data folder ($RAVELO_DATA_DIR, else ~/.local/share/Ravelo).
set -euo pipefail
. "$(dirname "$0")/env.sh"

"$src_dir/scripts/setup.sh"
configure_build build -DRAVELO_SANITIZE=OFF -DRAVELO_TSAN=OFF -DRAVELO_CHECKS=OFF
cmake --build "$src_dir/build" -j "$jobs" --target RaveloServer
exec "$src_dir/build/server/RaveloServer" "$@"
