# The benchmarks of this folder: one program, benchset_explorer_browser, of which
# build/bench/bench_<name> runs one entry. To add a benchmark, write
# bench_<name>.cpp with LV_BENCH_MAIN (bench/LvBench.h) and list it here.
lv_bench_program(
  bench_filecopy.cpp
  bench_gridstall.cpp
)

# The grid stall benchmark makes its photos with the camera-like fixtures of the
# thumbnail benchmarks (the image tests' writers, Exiv2 metadata).
lv_bench_media_fixture(${LV_BENCH_TARGET})
