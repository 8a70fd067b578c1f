# The benchmarks of this folder: one program, benchset_viewer_metadata, of which
# build/bench/bench_<name> runs one entry. To add a benchmark, write
# bench_<name>.cpp with LV_BENCH_MAIN (bench/LvBench.h) and list it here.
lv_bench_program(
  bench_metadataload.cpp
)

# The edit dialog's load runs its worker and the dialog itself (widgets, offscreen).
target_link_libraries(${LV_BENCH_TARGET} PRIVATE Qt5::Widgets)
