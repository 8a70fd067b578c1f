# The noise-reduction benchmark runs the kernels through the drivers the kernel
# tests use (tests/editor/kernels/DenoiseRuns.h).
target_include_directories(${LV_BENCH_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/tests/editor/kernels)
