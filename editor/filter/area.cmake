# The colour and curve arithmetic of the filter framework is specified in single
# precision in a fixed order: no fused multiply-add.
target_compile_options(${LV_TARGET} PRIVATE -ffp-contract=off)
# OpenCL through the ICD loader, 1.2 API. Without a driver the loader reports no
# platform and the GPU path falls back to the CPU.
find_package(OpenCL REQUIRED)
target_compile_definitions(${LV_TARGET} PUBLIC CL_TARGET_OPENCL_VERSION=120)
target_link_libraries(${LV_TARGET} PRIVATE OpenCL::OpenCL)
