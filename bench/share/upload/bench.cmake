# The benchmarks of this folder: one program, benchset_share_upload, of which
# build/bench/bench_<name> runs one entry. To add a benchmark, write
# bench_<name>.cpp with LV_BENCH_MAIN (bench/LvBench.h) and list it here.
lv_bench_program(
  bench_upload.cpp
)
# The uploaders' headers name the network module's classes.
find_package(Qt5 5.15 REQUIRED COMPONENTS Network)
target_link_libraries(${LV_BENCH_TARGET} PRIVATE Qt5::Network)
set_target_properties(${LV_BENCH_TARGET} PROPERTIES DISABLE_PRECOMPILE_HEADERS ON)
