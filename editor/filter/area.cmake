# The colour and curve arithmetic of the filter framework is specified in single
# precision in a fixed order: no fused multiply-add.
target_compile_options(${LV_TARGET} PRIVATE -ffp-contract=off)
# OpenCL through the ICD loader, 1.2 API. Without a driver the loader reports no
# platform and the GPU path falls back to the CPU.
find_package(OpenCL REQUIRED)
target_compile_definitions(${LV_TARGET} PUBLIC CL_TARGET_OPENCL_VERSION=120)
target_link_libraries(${LV_TARGET} PRIVATE OpenCL::OpenCL)
# The resamplers' loops are built as the band kernels are (KernelSimd.h).
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/FilterScaleEngine.cpp ${CMAKE_CURRENT_LIST_DIR}/FilterScaleWorker.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FilterPerspectiveEngine.cpp
  PROPERTIES COMPILE_OPTIONS "-O3;-fno-trapping-math;-Wno-psabi")
