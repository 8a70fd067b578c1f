# The workers run on the kernel benchmarks' generated photo and controller.
target_include_directories(${LV_BENCH_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/bench/editor/kernels)
# The tab benchmark clicks a list cell as a user does.
target_link_libraries(${LV_BENCH_TARGET} PRIVATE Qt5::Test)
