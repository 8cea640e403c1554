# Sourced by the build scripts: one place for the build settings.
src_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export CCACHE_BASEDIR="$src_dir"
export CCACHE_NOHASHDIR=1
# The test programs' precompiled headers: the cache takes their definitions from the header's
# own build, and a header made a moment before its first use is not too new to trust.
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-time_macros,pch_defines,include_file_mtime,include_file_ctime}"
# Four builds of the tree (normal, two sanitizers, fuzz) outgrow ccache's default 5 GB.
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-20G}"
jobs="$(nproc 2>/dev/null || echo 4)"

# configure_build <dir> [cmake args...]
configure_build() {
  local dir="$1"; shift
  cmake -S "$src_dir" -B "$src_dir/$dir" -G Ninja "$@" >/dev/null
}
