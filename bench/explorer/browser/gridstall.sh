#!/usr/bin/env bash
# The thumbnail grid opening 10,000 photos on an empty media database
# (bench_gridstall) on a virtual display of its own: the first thumbnail painted,
# the first screen read first, and the longest stalls of the GUI thread over the
# listing and the first 30 seconds of the scan. No peer tool shows a grid; the
# targets are absolute (300 ms; the pool; 100 ms and 16 ms). The photos and their
# links are kept in bench-data/gridstall/; the database starts empty in memory.
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
[ -x "$build/bench/bench_gridstall" ] || { echo "gridstall.sh: build the tree first"; exit 1; }
command -v xvfb-run >/dev/null || { echo "gridstall.sh: xvfb-run missing (package xvfb)"; exit 1; }
peer_shm
export LV_BENCH_FOLDER=${LV_BENCH_FOLDER:-$build/bench-data/gridstall}
LV_BENCH_MAKE_ONLY=1 "$build/bench/bench_gridstall"
# The files are read from the page cache, as right after the photos were copied in.
cat "$LV_BENCH_FOLDER"/photos/*.jpg > /dev/null
mkdir -p "$shm/data"
xvfb-run -a -s "-screen 0 1600x1000x24" env QT_QPA_PLATFORM=xcb XDG_DATA_HOME="$shm/data" HOME="$shm" \
  "$build/bench/bench_gridstall"
