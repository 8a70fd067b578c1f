# The lens-flare benchmark renders on the kernel benchmarks' generated photo and
# measures its peak memory with the shared helper.
target_include_directories(${LV_BENCH_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/bench/editor/kernels ${CMAKE_SOURCE_DIR}/bench)
