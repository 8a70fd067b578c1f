# The benchmarks of this folder: one program, benchset_common_image, of which
# build/bench/bench_<name> runs one entry. To add a benchmark, write
# bench_<name>.cpp with LV_BENCH_MAIN (bench/LvBench.h) and list it here.
lv_bench_program(
  bench_exifread.cpp
  bench_heifthumb.cpp
  bench_jpegmarkers.cpp
  bench_jpegread.cpp
  bench_rawthumb.cpp
  bench_thumbfolder.cpp
  bench_turntag.cpp
)
# The raw thumbnail benchmark holds the image layer against the browser's embedded
# reader, which lives in the explorer library.
target_link_libraries(${LV_BENCH_TARGET} PRIVATE lv_explorer)
# The JPEG of many markers is made by the fixture writers of the image tests.
lv_bench_media_fixture(${LV_BENCH_TARGET})
