# The benchmarks of this folder: one program, benchset_editor_tonemap, of which
# build/bench/bench_<name> runs one entry. To add a benchmark, write
# bench_<name>.cpp with LV_BENCH_MAIN (bench/LvBench.h) and list it here.
lv_bench_program(
  bench_tonemapengine.cpp
  bench_hdrlook.cpp
  bench_tonemapworker.cpp
  bench_hdrfilter.cpp
  bench_globaloperators.cpp
  bench_locallaplacian.cpp
  bench_localoperators.cpp
  bench_contrastoperators.cpp
)

# The engine runs on the kernel benchmarks' generated photo and measures its peak
# memory with the shared helper.
target_include_directories(${LV_BENCH_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/bench/editor/kernels ${CMAKE_SOURCE_DIR}/bench)
