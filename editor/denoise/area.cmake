# The noise-reduction kernels and the engine code their loops call are built as
# band loops (lv_band_loop_sources, editor/filter/area.cmake).
file(GLOB _lv_denoise_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
lv_band_loop_sources(${_lv_denoise_sources})
