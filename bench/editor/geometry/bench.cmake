# The benchmarks of this folder: one program, benchset_editor_geometry, of which
# build/bench/bench_<name> runs one entry. To add a benchmark, write
# bench_<name>.cpp with LV_BENCH_MAIN (bench/LvBench.h) and list it here.
lv_bench_program(
  bench_cut.cpp
  bench_freetransform.cpp
  bench_lenscorrection.cpp
  bench_lensfun.cpp
  bench_lensid.cpp
  bench_rotatepanel.cpp
  bench_stretch.cpp
  bench_warpengine.cpp
)

# The photos' metadata are made as the lens identification tests make theirs.
target_include_directories(${LV_BENCH_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/tests/editor/geometry)
# The panels open on the kernel benchmarks' generated photo.
target_include_directories(${LV_BENCH_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/bench/editor/kernels)
