# The photos' metadata are made as the lens identification tests make theirs.
target_include_directories(${LV_BENCH_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/tests/editor/geometry)
# The panels open on the kernel benchmarks' generated photo.
target_include_directories(${LV_BENCH_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/bench/editor/kernels)
