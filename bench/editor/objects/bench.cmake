# The object benchmarks paint objects of the tests' plain kind.
target_include_directories(${LV_BENCH_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/tests/editor/objects)
