# The benchmarks of this folder: one program, benchset_editor_tool, of which
# build/bench/bench_<name> runs one entry. To add a benchmark, write
# bench_<name>.cpp with LV_BENCH_MAIN (bench/LvBench.h) and list it here.
lv_bench_program(
  bench_lut3d.cpp
  bench_maskstroke.cpp
  bench_preset.cpp
  bench_propertywidget.cpp
  bench_toolmemory.cpp
  bench_toolsoak.cpp
)

# The tool soak drags brushes and clicks the panels' lists with the mouse as a
# user does.
target_link_libraries(${LV_BENCH_TARGET} PRIVATE Qt5::Test)
