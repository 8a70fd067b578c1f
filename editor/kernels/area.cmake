# Band kernels (lv_band_loop_sources, editor/filter/area.cmake).
file(GLOB _lv_kernel_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
lv_band_loop_sources(${_lv_kernel_sources})
