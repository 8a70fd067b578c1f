# The benchmarks of this folder: one program, benchset_editor_lowpoly, of which
# build/bench/bench_<name> runs one entry. To add a benchmark, write
# bench_<name>.cpp with LV_BENCH_MAIN (bench/LvBench.h) and list it here.
lv_bench_program(
  bench_lowpoly.cpp
)

# The worker runs on the kernel benchmarks' generated photo and controller.
target_include_directories(${LV_BENCH_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/bench/editor/kernels)
