# The kernels registered here and the white balance engine's row loop are built as
# band loops (lv_band_loop_sources, editor/filter/area.cmake).
lv_band_loop_sources(${CMAKE_CURRENT_LIST_DIR}/FilterWhiteBalanceEngine.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kernelWhiteBalance.cpp ${CMAKE_CURRENT_LIST_DIR}/kernelColorBalance.cpp)
