# The benchmarks of this folder: one program, benchset_editor_adjust, of which
# build/bench/bench_<name> runs one entry. To add a benchmark, write
# bench_<name>.cpp with LV_BENCH_MAIN (bench/LvBench.h) and list it here.
lv_bench_program(
  bench_color.cpp
  bench_colorpanel.cpp
  bench_colorselect.cpp
  bench_colortools.cpp
  bench_crop.cpp
  bench_curvespanel.cpp
  bench_dehaze.cpp
  bench_gradienttools.cpp
  bench_highlightshadow.cpp
  bench_huesaturation.cpp
  bench_localcontrast.cpp
  bench_magiccolor.cpp
  bench_sharpen.cpp
  bench_sharpenpanel.cpp
  bench_tone.cpp
  bench_transform.cpp
)

# The workers run on the kernel benchmarks' generated photo and controller.
target_include_directories(${LV_BENCH_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/bench/editor/kernels)
