# The benchmarks of this folder: one program, benchset_app, of which
# build/bench/bench_<name> runs one entry. To add a benchmark, write
# bench_<name>.cpp with LV_BENCH_MAIN (bench/LvBench.h) and list it here.
lv_bench_program(
  bench_explorerstart.cpp
  bench_gputest.cpp
  bench_rebuild.cpp
  bench_tutorial.cpp
)

# The start-screen benchmark reads the shipped tutorial folder and the bundle; the
# explorer's start reads the bundle and watches the file model's signals.
add_dependencies(${LV_BENCH_TARGET} lv_bundle lv_intro)
target_link_libraries(${LV_BENCH_TARGET} PRIVATE Qt5::Test)
