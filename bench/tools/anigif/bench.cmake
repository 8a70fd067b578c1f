# The benchmarks of this folder: one program, benchset_tools_anigif, of which
# build/bench/bench_<name> runs one entry. To add a benchmark, write
# bench_<name>.cpp with LV_BENCH_MAIN (bench/LvBench.h) and list it here.
lv_bench_program(
  bench_anigifopen.cpp
  bench_anigifpreview.cpp
  bench_anigifsave.cpp
  bench_gifwriter.cpp
)
# The crafted GIFs of the open benchmark come from the tests' own writers.
target_include_directories(${LV_BENCH_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
