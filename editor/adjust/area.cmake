# The white balance engine's row loop is built as the band kernels are (KernelSimd.h).
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/FilterWhiteBalanceEngine.cpp
  PROPERTIES COMPILE_OPTIONS "-O3;-fno-trapping-math;-Wno-psabi")
