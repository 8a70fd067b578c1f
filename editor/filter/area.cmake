# The colour and curve arithmetic of the filter framework is specified in single
# precision in a fixed order: no fused multiply-add.
target_compile_options(${LV_TARGET} PRIVATE -ffp-contract=off)
# OpenCL through the ICD loader, 1.2 API. Without a driver the loader reports no
# platform and the GPU path falls back to the CPU.
find_package(OpenCL REQUIRED)
target_compile_definitions(${LV_TARGET} PUBLIC CL_TARGET_OPENCL_VERSION=120)
target_link_libraries(${LV_TARGET} PRIVATE OpenCL::OpenCL)

# lv_band_loop_sources(<file>...): band loops are built alike wherever they live
# (the runner, the kernels, the engines whose row loops kernels call): every float
# expression keeps the order it is written in (no fused multiply-add), and hot
# loops carry their own AVX2 clones (KernelSimd.h) instead of a machine-specific
# -march.
function(lv_band_loop_sources)
  set_source_files_properties(${ARGN} PROPERTIES COMPILE_OPTIONS "-O3;-ffp-contract=off;-fno-trapping-math;-Wno-psabi")
endfunction()

lv_band_loop_sources(${CMAKE_CURRENT_LIST_DIR}/FilterThreadWorker.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FilterKernelRegistry.cpp ${CMAKE_CURRENT_LIST_DIR}/FilterScaleEngine.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FilterScaleWorker.cpp ${CMAKE_CURRENT_LIST_DIR}/FilterPerspectiveEngine.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TentLanes.cpp)
