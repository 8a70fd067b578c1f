# The engine runs on the kernel benchmarks' generated photo and controller threads.
target_include_directories(${LV_BENCH_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/bench/editor/kernels ${CMAKE_SOURCE_DIR}/bench)
