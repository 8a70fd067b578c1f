# The light beam's kernels and the engine their row loops call, and the shimmer's
# mask rows, are built as band loops (lv_band_loop_sources, editor/filter/area.cmake).
lv_band_loop_sources(${CMAKE_CURRENT_LIST_DIR}/kernelLightbeam.cpp ${CMAKE_CURRENT_LIST_DIR}/FilterLightbeamEngine.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LensflareSpectra.cpp)
