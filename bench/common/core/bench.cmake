# The benchmarks of this folder: one program, benchset_common_core, of which
# build/bench/bench_<name> runs one entry. To add a benchmark, write
# bench_<name>.cpp with LV_BENCH_MAIN (bench/LvBench.h) and list it here.
lv_bench_program(
  bench_configstore.cpp
  bench_fswatcher.cpp
  bench_saveinplace.cpp
  bench_savejournal.cpp
)
