# The benchmarks of this folder: one program, benchset_editor_kernels, of which
# build/bench/bench_<name> runs one entry. To add a benchmark, write
# bench_<name>.cpp with LV_BENCH_MAIN (bench/LvBench.h) and list it here.
lv_bench_program(
  bench_blend.cpp
  bench_blur.cpp
  bench_colorspace.cpp
  bench_denoise.cpp
  bench_effects.cpp
  bench_fusionkernels.cpp
  bench_geometry.cpp
  bench_inpaint.cpp
  bench_lut.cpp
  bench_morphology.cpp
  bench_resize.cpp
  bench_threshold.cpp
  bench_tonemapkernels.cpp
  bench_tonemapkernels2.cpp
)

# The noise-reduction and tone-mapping benchmarks run the kernels through the
# drivers the kernel tests use (tests/editor/kernels/DenoiseRuns.h, TonemapRuns.h).
target_include_directories(${LV_BENCH_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/tests/editor/kernels)

# The exposure-fusion and image-stacking kernels take OpenCV matrices
# (libopencv-core-dev).
find_path(LV_OPENCV_INCLUDE_DIR opencv2/core.hpp PATH_SUFFIXES opencv4 REQUIRED)
find_library(LV_OPENCV_CORE_LIBRARY opencv_core REQUIRED)
target_include_directories(${LV_BENCH_TARGET} SYSTEM PRIVATE ${LV_OPENCV_INCLUDE_DIR})
target_link_libraries(${LV_BENCH_TARGET} PRIVATE ${LV_OPENCV_CORE_LIBRARY})
