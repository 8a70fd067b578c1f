# Band kernels: every float expression keeps the order it is written in (no fused
# multiply-add), and hot loops carry their own AVX2 clones instead of a
# machine-specific -march.
file(GLOB _lv_kernel_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
set_source_files_properties(${_lv_kernel_sources} PROPERTIES COMPILE_OPTIONS "-O3;-ffp-contract=off;-fno-trapping-math;-Wno-psabi")
