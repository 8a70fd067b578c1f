# Band kernels (lv_band_loop_sources, editor/filter/area.cmake).
file(GLOB _lv_kernel_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
lv_band_loop_sources(${_lv_kernel_sources})
# The cosine transforms of the tone-mapping solver run on FFTW in single precision
# (libfftw3-dev).
find_library(LV_FFTW3F_LIBRARY fftw3f REQUIRED)
target_link_libraries(${LV_TARGET} PRIVATE ${LV_FFTW3F_LIBRARY})
# The exposure-fusion and image-stacking kernels work on OpenCV matrices
# (libopencv-core-dev); no public header of the library includes OpenCV.
find_path(LV_OPENCV_INCLUDE_DIR opencv2/core.hpp PATH_SUFFIXES opencv4 REQUIRED)
find_library(LV_OPENCV_CORE_LIBRARY opencv_core REQUIRED)
target_include_directories(${LV_TARGET} SYSTEM PRIVATE ${LV_OPENCV_INCLUDE_DIR})
target_link_libraries(${LV_TARGET} PRIVATE ${LV_OPENCV_CORE_LIBRARY})
