#!/usr/bin/env bash
# Rows per second through the media database against the sqlite3 tool, in both
# journal modes: our statement mix of a scan's update per new file (staleness
# lookup, folder lookup, insert, rewrite) on 1 and 16 threads (bench_mediadb),
# beside the sqlite3 tool running the same auto-commit statements with the same
# pragmas on a database in the same folder of the same disk. Every run starts from
# empty databases. LV_BENCH_ROWS sets the rows per run (default 250; 1000 for a full
# run: every statement commits to disk, so the time grows with the rows while the
# rows a second stay).
set -euo pipefail
source "$(dirname "$0")/../../peer.bash"
peer_require bench_mediadb sqlite3 sqlite3

rows=${LV_BENCH_ROWS:-250}
export LV_BENCH_ROWS=$rows
data=$build/bench-data/mediadb

# The tool's script: the schema, then per row the statements of our mix.
tool_script() {
  python3 - "$1" "$rows" <<'PY'
import sys
mode, rows = sys.argv[1], int(sys.argv[2])
print(f"PRAGMA journal_mode = {mode};")
print("PRAGMA foreign_keys = ON;")
print("PRAGMA synchronous = EXTRA;")
print("CREATE TABLE IF NOT EXISTS CONFIG (NAME     VARCHAR NOT NULL,VALUE    VARCHAR,PRIMARY KEY(NAME) );")
print("CREATE TABLE IF NOT EXISTS PATH3 (PATH_ID     INTEGER NOT NULL,PATH        VARCHAR  NOT NULL,"
      "OPTIONS     VARCHAR     NULL,MODIFY_TIME INTEGER NOT NULL,PRIMARY KEY(PATH_ID),UNIQUE(PATH) );")
print("CREATE INDEX IF NOT EXISTS PATH3_MODIFY_TIME_IDX ON PATH3(MODIFY_TIME);")
print("CREATE TABLE IF NOT EXISTS IMAGES3 (IMAGE_ID INTEGER NOT NULL,PATH_ID INTEGER NOT NULL,"
      "FILENAME VARCHAR  NOT NULL,FILETYPE INTEGER NOT NULL,WIDTH INTEGER NOT NULL,HEIGHT INTEGER NOT NULL,"
      "SIZE INTEGER NOT NULL,GPS INTEGER NOT NULL,LATITUDE REAL NOT NULL,LONGITUDE REAL NOT NULL,"
      "EXIF INTEGER NOT NULL,TAKEN_TIME INTEGER NOT NULL,RATING INTEGER NOT NULL,IMAGE_COUNT INTEGER NOT NULL,"
      "DURATION INTEGER NOT NULL,MAKE VARCHAR NULL,MODEL VARCHAR NULL,KEYWORDS VARCHAR NULL,"
      "FLAG INTEGER NOT NULL,MODIFY_TIME INTEGER NOT NULL,THUMBNAIL_SIZE INTEGER NOT NULL,"
      "THUMBNAIL_TIME INTEGER NOT NULL,THUMBNAIL_FLAG INTEGER NOT NULL,PRIMARY KEY(IMAGE_ID),"
      "UNIQUE(PATH_ID,FILENAME),FOREIGN KEY(PATH_ID) REFERENCES PATH3(PATH_ID) "
      "ON UPDATE CASCADE ON DELETE CASCADE );")
seen = set()
for serial in range(rows):
    folder = f"/photos/bench/{serial % 8}"
    name = f"IMG_{serial:06d}.JPG"
    print("SELECT A.PATH_ID,A.PATH,B.IMAGE_ID,B.FILENAME,B.FILETYPE,B.WIDTH,B.HEIGHT,B.SIZE,B.GPS,B.LATITUDE,"
          "B.LONGITUDE,B.EXIF,B.TAKEN_TIME,B.RATING,B.IMAGE_COUNT,B.DURATION,B.MAKE,B.MODEL,B.KEYWORDS,B.FLAG,"
          "B.MODIFY_TIME,B.THUMBNAIL_SIZE,B.THUMBNAIL_TIME,B.THUMBNAIL_FLAG FROM PATH3 AS A JOIN IMAGES3 AS B ON "
          f"( A.PATH_ID = B.PATH_ID ) WHERE A.PATH='{folder}' AND B.FILENAME='{name}';")
    print(f"SELECT PATH_ID FROM PATH3 WHERE PATH='{folder}';")
    if folder not in seen:
        seen.add(folder)
        print(f"INSERT INTO PATH3(PATH,OPTIONS,MODIFY_TIME) VALUES('{folder}',null,1700000000000);")
    print("INSERT OR REPLACE INTO IMAGES3(PATH_ID,FILENAME,FILETYPE,WIDTH,HEIGHT,SIZE,GPS,LATITUDE,LONGITUDE,EXIF,"
          "TAKEN_TIME,RATING,IMAGE_COUNT,DURATION,MAKE,MODEL,KEYWORDS,FLAG,MODIFY_TIME,THUMBNAIL_SIZE,"
          f"THUMBNAIL_TIME, THUMBNAIL_FLAG) VALUES((SELECT PATH_ID FROM PATH3 WHERE PATH='{folder}'),'{name}',"
          f"0,0,0,{6000000 + serial},0,0.0,0.0,0,0,0,1,0,NULL,NULL,'',0,{1700000000000 + serial},0,0,0);")
    print(f"UPDATE IMAGES3 SET FILETYPE=0,WIDTH=6000,HEIGHT=4000,SIZE={6000000 + serial},GPS=0,LATITUDE=0.0,"
          f"LONGITUDE=0.0,EXIF=1,TAKEN_TIME={1600000000000 + serial},RATING=0,IMAGE_COUNT=1,DURATION=0,"
          "MAKE='Lumivandra',MODEL='Bench Camera',KEYWORDS='lake,north',FLAG=0,"
          f"MODIFY_TIME={1700000000000 + serial},THUMBNAIL_SIZE=40000,THUMBNAIL_TIME=1700000000000,"
          "THUMBNAIL_FLAG=0 WHERE IMAGE_ID=last_insert_rowid();")
PY
}
for mode in DELETE WAL; do
  tool_script "$mode" > "$work/tool-$mode.sql"
done

# Ours and the tool take turns, three times, each from empty databases: the
# machine may be busy with other work, and turns spread that over both sides.
for rep in 1 2 3; do
  for mode in DELETE WAL; do
    rm -rf "$data/$mode"
    mkdir -p "$data/$mode/ours"
    XDG_DATA_HOME="$data/$mode/ours" LV_BENCH_JOURNAL=$mode "$build/bench/bench_mediadb" \
      --benchmark_format=json --benchmark_out="$work/ours-$mode-$rep.json" --benchmark_out_format=json >/dev/null
    start=$(date +%s%N)
    sqlite3 "$data/$mode/tool.sqlite" < "$work/tool-$mode.sql" >/dev/null
    end=$(date +%s%N)
    echo "$(( (end - start) / 1000 ))" > "$work/tool-$mode-$rep.us"
  done
done

python3 - "$rows" "$work" <<'PY'
import json, statistics, sys
from benchrow import ratio_row
rows, work = int(sys.argv[1]), sys.argv[2]
print(f"Media database: rows per second of a scan's update mix, {rows} new files per run (medians of 3)")
print(f"  {'journal':<8} {'ours 1 thr':>11} {'ours 16 thr':>12} {'sqlite3 tool':>13}  "
      f"{'1 thr/tool':>10} {'16 thr/tool':>11}  target")
for mode in ('DELETE', 'WAL'):
    one, many, tool = [], [], []
    for rep in (1, 2, 3):
        runs = {b['name'].split('/')[0]: b for b in json.load(open(f"{work}/ours-{mode}-{rep}.json"))['benchmarks']}
        one.append(runs['BM_UpdateMixOneThread']['items_per_second'])
        many.append(runs['BM_UpdateMixSixteenThreads']['items_per_second'])
        tool.append(rows / (int(open(f"{work}/tool-{mode}-{rep}.us").read()) / 1e6))
    one, many, tool = statistics.median(one), statistics.median(many), statistics.median(tool)
    print(f"  {mode:<8} {one:11.0f} {many:12.0f} {tool:13.0f}  {one / tool:10.2f} {many / tool:11.2f}  >= 0.9")
    ratio_row(f"update mix, {mode} journal, one thread", one, tool, "sqlite3 tool", unit="rows/s", target=0.9,
              at_least=True)
    ratio_row(f"update mix, {mode} journal, 16 threads", many, tool, "sqlite3 tool", unit="rows/s", target=0.9,
              at_least=True)
PY
