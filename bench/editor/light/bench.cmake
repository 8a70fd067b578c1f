# The benchmarks of this folder: one program, benchset_editor_light, of which
# build/bench/bench_<name> runs one entry. To add a benchmark, write
# bench_<name>.cpp with LV_BENCH_MAIN (bench/LvBench.h) and list it here.
lv_bench_program(
  bench_dispatch.cpp
  bench_elements.cpp
  bench_lendescription.cpp
  bench_lensflare.cpp
  bench_lightbeam.cpp
  bench_lightlists.cpp
  bench_lightleakpanel.cpp
)

# The lens-flare and light-beam benchmarks render on the kernel benchmarks' generated photo and
# measures its peak memory with the shared helper.
target_include_directories(${LV_BENCH_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/bench/editor/kernels ${CMAKE_SOURCE_DIR}/bench)
