# The kernels registered here and the engines whose loops they run are built as
# band loops (lv_band_loop_sources, editor/filter/area.cmake).
lv_band_loop_sources(${CMAKE_CURRENT_LIST_DIR}/FilterWhiteBalanceEngine.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kernelWhiteBalance.cpp ${CMAKE_CURRENT_LIST_DIR}/kernelColorBalance.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FilterHistogramEqualizationEngine.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kernelHistEqualization.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FilterDehazeEngine.cpp ${CMAKE_CURRENT_LIST_DIR}/FilterMedianEngine.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kernelDehaze.cpp)
