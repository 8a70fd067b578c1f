# Sourced (not run) by the bench/<area>/*.sh scripts that time one of our
# benchmarks against a peer tool. Sets root, build and work (a temporary folder,
# removed on exit) and gives the helpers below.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${LV_BUILD_DIR:-$root/build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The benchmark's name in its rows (its path under bench/ without ".sh"), and the
# row helper bench/benchrow.py importable from the scripts' Python.
_bench_self=$(cd "$(dirname "$0")" && pwd)/$(basename "$0" .sh)
export LV_BENCH_NAME=${_bench_self#"$root/bench/"}
export PYTHONPATH=$root/bench${PYTHONPATH:+:$PYTHONPATH}

# bench_ratio NAME OURS PEER PEER_NAME [TARGET [UNIT]]: prints the row of our figure
# against the peer's (ours / peer at most TARGET, 1 by default; unit ms by default).
bench_ratio() { python3 "$root/bench/benchrow.py" ratio "$@"; }

# bench_bound NAME OURS UNIT LIMIT [at-least]: prints the row of our figure against a
# bound of its own (at most LIMIT, or at least it).
bench_bound() { python3 "$root/bench/benchrow.py" bound "$@"; }

# bench_cores N: the first N cores this script may run on (a list for taskset -c),
# so that a script pinning a few cores stays inside the set it was given.
bench_cores() {
  python3 -c 'import os, sys; print(",".join(map(str, sorted(os.sched_getaffinity(0))[:int(sys.argv[1])])))' "$1"
}

# bench_megapixels DEFAULT...: sets megapixels, the photo sizes (24, 60 or 100 MP) a
# script runs at, LV_BENCH_MP when set ("24 60 100" for a full run) else DEFAULT, and
# megapixels_filter, the pattern "(24|100)" of those sizes for --benchmark_filter.
bench_megapixels() {
  megapixels=${LV_BENCH_MP:-$*}
  megapixels_filter="($(tr ' ' '|' <<<"$megapixels"))"
}

# peer_require BENCH TOOL PACKAGE: stops unless our benchmark BENCH is built and the
# peer TOOL (from Debian package PACKAGE) is installed.
peer_require() {
  local me
  me=$(basename "$0")
  [ -x "$build/bench/$1" ] || { echo "$me: build the tree first ($build/bench/$1 missing)"; exit 1; }
  command -v "$2" >/dev/null || { echo "$me: $2 missing (package $3)"; exit 1; }
}

# peer_opencv_threads: stops unless $py imports OpenCV; sets and exports threads, the
# thread count both sides use (LV_BENCH_THREADS, by default all cores, at most 16).
peer_opencv_threads() {
  "$py" -c 'import cv2' 2>/dev/null || { echo "$(basename "$0"): OpenCV for Python missing (package python3-opencv)"; exit 1; }
  threads=${LV_BENCH_THREADS:-$(nproc)}
  threads=$(( threads > 16 ? 16 : threads ))
  export LV_BENCH_THREADS=$threads
}

# ours_run BENCH [ARG...]: runs our benchmark with ours_repetitions repetitions (3
# unless the script sets fewer; LV_BENCH_REPETITIONS overrides both) into
# $work/ours.json; ARGs go to the benchmark (for example --benchmark_filter=...).
ours_run() {
  local bench=$1
  shift
  "$build/bench/$bench" --benchmark_format=json --benchmark_out="$work/ours.json" --benchmark_out_format=json \
    --benchmark_repetitions="${LV_BENCH_REPETITIONS:-${ours_repetitions:-3}}" "$@" >/dev/null
}

# ours_ms NAME: the median real time (ms) of the benchmark NAME in the last ours_run
# (the time of its one run when it ran once).
ours_ms() {
  python3 - "$work/ours.json" "$1" <<'PY'
import json, sys
runs = [b for b in json.load(open(sys.argv[1]))['benchmarks'] if b['name'].split('/')[0] == sys.argv[2]]
medians = [b['real_time'] for b in runs if b['name'].endswith('_median')]
print((medians or [b['real_time'] for b in runs if b.get('run_type', 'iteration') == 'iteration'])[0])
PY
}

# ours_peak PREFIX: "<peak MB> <image MB>", the peak_mb_above_source and image_mb
# (ProcessMemory::peakAboveSource) of the median (or the one run) of the first
# benchmark whose name begins with PREFIX in the last ours_run.
ours_peak() {
  python3 - "$work/ours.json" "$1" <<'PY'
import json, sys
runs = [b for b in json.load(open(sys.argv[1]))['benchmarks'] if b['name'].startswith(sys.argv[2])]
b = ([b for b in runs if b.get('aggregate_name') == 'median'] or runs)[0]
print('%.1f %.1f' % (b['peak_mb_above_source'], b['image_mb']))
PY
}

# ours_peaks NAME...: for each benchmark BM_NAME of the last ours_run, the largest
# peak_mb_above_source (ProcessMemory::peakAboveSource) over its iterations, one a line.
ours_peaks() {
  python3 - "$work/ours.json" "$@" <<'PY'
import json, sys
runs = json.load(open(sys.argv[1]))['benchmarks']
for name in sys.argv[2:]:
    print(max(b['peak_mb_above_source'] for b in runs if b['name'].split('/')[0] == 'BM_' + name
              and b.get('run_type') == 'iteration'))
PY
}

# peer_median_ms [--setup FN] CMD...: the median wall time (ms) of peer_runs runs of
# CMD (5 unless the script sets fewer; LV_BENCH_RUNS overrides both) after one
# warm-up run; FN, when given, runs untimed before each of them.
peer_median_ms() {
  local setup=:
  if [ "$1" = "--setup" ]; then
    setup=$2
    shift 2
  fi
  $setup
  "$@" >/dev/null 2>&1
  local times=() runs=${LV_BENCH_RUNS:-${peer_runs:-5}} run
  for (( run = 0; run < runs; run++ )); do
    $setup
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s%N)
    times+=("$(( (end - start) / 1000 ))")
  done
  printf '%s\n' "${times[@]}" | sort -n | sed -n "$(( (runs + 1) / 2 ))p" | awk '{ printf "%.2f", $1 / 1000 }'
}

# peer_shm: sets shm to a folder in memory (a new one under /dev/shm when it is
# writable, else $work), removed on exit together with $work.
peer_shm() {
  shm=$work
  if [ -d /dev/shm ] && [ -w /dev/shm ]; then
    shm=$(mktemp -d /dev/shm/lv-bench-XXXXXX)
    trap 'rm -rf "$shm" "$work"' EXIT
  fi
}

# photo_size MP: "width height" of the generated 24, 60 or 100 MP photos.
photo_size() {
  case $1 in 24) echo 6000 4000 ;; 60) echo 9600 6250 ;; *) echo 12500 8000 ;; esac
}

# vips_photo MP FILE: a vips file of that photo size in four 8-bit bands, as our
# 32-bit pixels.
vips_photo() {
  local w h
  read -r w h < <(photo_size "$1")
  vips black "$2.black.v" "$w" "$h" --bands 4
  vips linear "$2.black.v" "$2" 1 128 --uchar
  rm -f "$2.black.v"
}

# peer_vipsthumbnail_ms FOLDER CORES [PIN...]: the median wall time (ms) of three runs,
# after one warm-up run, of vipsthumbnail making 256-pixel thumbnails of every JPEG
# in FOLDER on CORES single-threaded processes, each taking its share of the files
# (into $work/out); PIN (taskset -c LIST, say) runs the processes on those cores.
peer_vipsthumbnail_ms() {
  local folder=$1 cores=$2
  shift 2
  local count
  count=$(find "$folder" -name '*.jpg' | wc -l)
  mkdir -p "$work/out"
  _peer_vipsthumbnail() {
    find "$folder" -name '*.jpg' -print0 | sort -z |
      VIPS_CONCURRENCY=1 "$@" xargs -0 -P "$cores" -n $(( (count + cores - 1) / cores )) \
        vipsthumbnail -s 256 -o "$work/out/%s.jpg"
  }
  _peer_vipsthumbnail "$@" # warm the page cache and the library
  local times=() start end
  for _ in 1 2 3; do
    start=$(date +%s%N)
    _peer_vipsthumbnail "$@"
    end=$(date +%s%N)
    times+=("$(( (end - start) / 1000000 ))")
  done
  printf '%s\n' "${times[@]}" | sort -n | sed -n 2p
}
