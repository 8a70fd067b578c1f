# The benchmarks of this folder: one program, benchset_editor_brushes, of which
# build/bench/bench_<name> runs one entry. To add a benchmark, write
# bench_<name>.cpp with LV_BENCH_MAIN (bench/LvBench.h) and list it here.
lv_bench_program(
  bench_brushengine.cpp
  bench_deform.cpp
  bench_drawbrushes.cpp
  bench_drawengine.cpp
  bench_exemplar.cpp
  bench_filterbrushes.cpp
  bench_healing.cpp
  bench_moreinpaint.cpp
  bench_paintbucket.cpp
  bench_patchmatch.cpp
  bench_pixelbrushes.cpp
)

# The engine runs on the kernel benchmarks' generated photo and controller threads.
target_include_directories(${LV_BENCH_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/bench/editor/kernels ${CMAKE_SOURCE_DIR}/bench)
