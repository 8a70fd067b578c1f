# The benchmarks of this folder: one program, benchset_batch_stacking, of which
# build/bench/bench_<name> runs one entry. To add a benchmark, write
# bench_<name>.cpp with LV_BENCH_MAIN (bench/LvBench.h) and list it here.
lv_bench_program(
  bench_stackalign.cpp
  bench_stackdialogs.cpp
  bench_stackmerge.cpp
)
target_include_directories(${LV_BENCH_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/bench/editor/kernels
                                                   ${CMAKE_SOURCE_DIR}/tests/batch/stacking)
