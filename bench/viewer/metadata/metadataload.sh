#!/usr/bin/env bash
# The edit dialog's load of 500 photos of 6000 x 4000 pixels with Exif, IPTC and XMP
# (artist, copyright, rating, keywords, description, user comment and position),
# the paste dialog's load of 36 display values of each, and the capture-time
# dialog's load of their times, on one thread, each against
# the exiv2 tool asking the same of the same files in one process. The photos are
# made once and kept in the build tree (bench-data/).
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
peer_require bench_metadataload exiv2 exiv2

export LV_BENCH_FOLDER=${LV_BENCH_FOLDER:-$build/bench-data/metaload-500}
ours_run bench_metadataload --benchmark_filter='BM_EditDialog|BM_PasteDialog|BM_CaptureTime|BM_UpdateDateTime'
ours=$(ours_ms BM_EditDialogLoad)
editable=$(ours_ms BM_EditDialogEditable)
paste=$(ours_ms BM_PasteDialogLoad)
times=$(ours_ms BM_CaptureTimeLoad)
update=$(ours_ms BM_UpdateDateTime100k)

files=("$LV_BENCH_FOLDER"/photo*.jpg)
peer=$(peer_median_ms exiv2 -q -K Exif.Image.Artist -K Exif.Image.Copyright -K Xmp.xmp.Rating \
  -K Iptc.Application2.Keywords -K Exif.Image.ImageDescription -K Exif.Photo.UserComment \
  -K Exif.GPSInfo.GPSLatitudeRef -K Exif.GPSInfo.GPSLatitude -K Exif.GPSInfo.GPSLongitudeRef \
  -K Exif.GPSInfo.GPSLongitude "${files[@]}")
peertimes=$(peer_median_ms exiv2 -q -g Exif.Photo.DateTimeOriginal -Pv "${files[@]}")
peerall=$(peer_median_ms exiv2 -q -pt "${files[@]}")

python3 - "$ours" "$peer" "${#files[@]}" "$editable" "$times" "$peertimes" "$update" "$paste" "$peerall" <<'PY'
import sys
ours, peer, count, editable = float(sys.argv[1]), float(sys.argv[2]), int(sys.argv[3]), float(sys.argv[4])
times, peertimes, update = float(sys.argv[5]), float(sys.argv[6]), float(sys.argv[7])
paste, peerall = float(sys.argv[8]), float(sys.argv[9])
print(f"seven metadata fields of {count} JPEGs of 6000 x 4000, one thread (median)")
print(f"  ours (the edit dialog's load):  {ours:8.1f} ms")
print(f"  exiv2 -q -K ... (one process):  {peer:8.1f} ms")
print(f"  ours / exiv2 time ratio: {ours / peer:.2f}  (target 1.0 or below)")
print(f"  the dialog editable after: {editable:.0f} ms  (target below 1000)")
print(f"36 display values of the same files, one thread (median)")
print(f"  ours (the paste dialog, exec until loaded):  {paste:8.1f} ms")
print(f"  exiv2 -q -pt (every Exif tag, one process):  {peerall:8.1f} ms")
print(f"  ours / exiv2 time ratio: {paste / peerall:.2f}  (target 1.0 or below)")
print(f"capture times of the same files, one thread (median)")
print(f"  ours (the capture-time dialog's load):          {times:8.1f} ms")
print(f"  exiv2 -q -g Exif.Photo.DateTimeOriginal -Pv:    {peertimes:8.1f} ms")
print(f"  ours / exiv2 time ratio: {times / peertimes:.2f}  (target 1.0 or below)")
print(f"  updateDateTime over 100,000 rows (shift): {update:.1f} ms  (target below 20)")
from benchrow import ratio_row, bound_row
ratio_row(f"seven metadata fields of {count} JPEGs", ours, peer, "exiv2 -q -K ... (one process)")
bound_row("the metadata dialog editable after", editable, "ms", 1000)
ratio_row(f"36 display values of {count} JPEGs", paste, peerall, "exiv2 -q -pt (one process)")
ratio_row(f"capture times of {count} JPEGs", times, peertimes, "exiv2 -q -g Exif.Photo.DateTimeOriginal -Pv")
bound_row("updateDateTime over 100,000 rows (shift)", update, "ms", 20)
PY
