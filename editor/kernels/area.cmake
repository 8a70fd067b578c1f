# Band kernels (lv_band_loop_sources, editor/filter/area.cmake).
file(GLOB _lv_kernel_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
lv_band_loop_sources(${_lv_kernel_sources})
# The cosine transforms of the tone-mapping solver run on FFTW in single precision
# (libfftw3-dev).
find_library(LV_FFTW3F_LIBRARY fftw3f REQUIRED)
target_link_libraries(${LV_TARGET} PRIVATE ${LV_FFTW3F_LIBRARY})
