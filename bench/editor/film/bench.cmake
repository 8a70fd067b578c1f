# The benchmarks of this folder: one program, benchset_editor_film, of which
# build/bench/bench_<name> runs one entry. To add a benchmark, write
# bench_<name>.cpp with LV_BENCH_MAIN (bench/LvBench.h) and list it here.
lv_bench_program(
  bench_film.cpp
  bench_filmmodes.cpp
  bench_filmtabs.cpp
  bench_lighttabs.cpp
  bench_lighttabs2.cpp
  bench_paper.cpp
)

# The workers run on the kernel benchmarks' generated photo and controller.
target_include_directories(${LV_BENCH_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/bench/editor/kernels)
# The tab benchmark clicks a list cell as a user does.
target_link_libraries(${LV_BENCH_TARGET} PRIVATE Qt5::Test)
