#!/usr/bin/env bash
# Copying folders with the file copier (bench_filecopy: the copy thread with its
# dialog and the media database told of every file) against cp on the same files,
# both keeping mode and modification time: LV_BENCH_BIG (4; 20 for a full run) files
# of 100 MB and LV_BENCH_SMALL (200; 1,000 for a full run) files of 5 MB, within the
# build tree's file system and
# from tmpfs (/dev/shm) into it. Ours and cp alternate, each run starting with an
# empty destination and a synced disk; the medians of LV_BENCH_RUNS (3) runs are
# compared. The disk's files are made once and kept in bench-data/filecopy/, a
# folder for each count.
# Target: ours at most 1.1 times cp's time.
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
peer_require bench_filecopy cp coreutils
peer_shm

big=${LV_BENCH_BIG:-4}
small=${LV_BENCH_SMALL:-200}
runs=${LV_BENCH_RUNS:-3}
data=$build/bench-data/filecopy
out=$data/out

# make_files FOLDER COUNT MB: COUNT files of MB megabytes of random bytes.
make_files() {
  mkdir -p "$1"
  local first
  first=$(printf '%s/f%05d.bin' "$1" 0)
  [ -s "$first" ] || head -c "$(( $3 << 20 ))" /dev/urandom > "$first"
  for (( i = 1; i < $2; i++ )); do
    local name
    name=$(printf '%s/f%05d.bin' "$1" "$i")
    [ -s "$name" ] || cp --reflink=never "$first" "$name"
  done
}
make_files "$data/big-$big" "$big" 100
make_files "$data/small-$small" "$small" 5
cp -r "$data/big-$big" "$data/small-$small" "$shm/"

# ours SRC: milliseconds of one copy request of the folder into $out.
ours() {
  LV_BENCH_SRC=$1 LV_BENCH_DST=$out "$build/bench/bench_filecopy" --benchmark_format=json 2>/dev/null |
    python3 -c 'import json,sys; print(json.load(sys.stdin)["benchmarks"][0]["real_time"])'
}
# peer SRC: milliseconds of cp doing the same.
peer() {
  rm -rf "$out"; mkdir -p "$out"; sync
  local start end
  start=$(date +%s%N)
  cp --preserve=mode,timestamps "$1"/* "$out"/
  end=$(date +%s%N)
  echo "$(( (end - start) / 1000 ))" | awk '{ printf "%.1f", $1 / 1000 }'
}

rows=()
for row in "disk-to-disk big $data/big-$big" "disk-to-disk small $data/small-$small" \
           "tmpfs-to-disk big $shm/big-$big" "tmpfs-to-disk small $shm/small-$small"; do
  set -- $row
  mine=() theirs=()
  for (( r = 0; r < runs; r++ )); do
    mine+=("$(ours "$3")")
    theirs+=("$(peer "$3")")
  done
  rows+=("$1 $2 $(printf '%s\n' "${mine[@]}" | sort -n | sed -n "$(( (runs + 1) / 2 ))p") \
$(printf '%s\n' "${theirs[@]}" | sort -n | sed -n "$(( (runs + 1) / 2 ))p")")
done
rm -rf "$out"

python3 - "$big" "$small" "${rows[@]}" <<'PY'
import sys
from benchrow import ratio_row
big, small = sys.argv[1], sys.argv[2]
print(f"Folder copies, ms (median of the runs): the file copier against cp --preserve=mode,timestamps")
print(f"  {'from':<14} {'files':<16} {'ours':>9} {'cp':>9} {'ours/cp':>8}  target")
for row in sys.argv[3:]:
    where, kind, ours, peer = row.split()
    files = f"{big} x 100 MB" if kind == 'big' else f"{small} x 5 MB"
    print(f"  {where:<14} {files:<16} {float(ours):9.0f} {float(peer):9.0f} {float(ours) / float(peer):8.2f}  <= 1.1")
    ratio_row(f"{where}, {files}", float(ours), float(peer), "cp --preserve=mode,timestamps", target=1.1)
PY
