# The benchmarks of this folder: one program, benchset_editor_effects, of which
# build/bench/bench_<name> runs one entry. To add a benchmark, write
# bench_<name>.cpp with LV_BENCH_MAIN (bench/LvBench.h) and list it here.
lv_bench_program(
  bench_artistic.cpp
  bench_bokeh.cpp
  bench_chromakey.cpp
  bench_effectpanels.cpp
  bench_effectworkers.cpp
  bench_fillframe.cpp
  bench_kaleidoscope.cpp
  bench_miniature.cpp
  bench_scanenhance.cpp
  bench_sliderpanels.cpp
  bench_stipple.cpp
  bench_toneeffects.cpp
  bench_typemask.cpp
)
