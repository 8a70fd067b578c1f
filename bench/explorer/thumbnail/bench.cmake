# The benchmarks of this folder: one program, benchset_explorer_thumbnail, of which
# build/bench/bench_<name> runs one entry. To add a benchmark, write
# bench_<name>.cpp with LV_BENCH_MAIN (bench/LvBench.h) and list it here.
lv_bench_program(
  bench_embeddedreader.cpp
  bench_folderscan.cpp
  bench_mediadb.cpp
  bench_mediapreview.cpp
)

# The fixtures are made by the benchmark itself: the DNG with the writer of the
# image tests (libtiff), the clip with the ffmpeg tool.
lv_bench_media_fixture(${LV_BENCH_TARGET})
