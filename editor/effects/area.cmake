# The newsprint engine's row renderer, the despeckle engine's sliding histogram and
# the effect kernels are built as band loops (lv_band_loop_sources,
# editor/filter/area.cmake).
lv_band_loop_sources(${CMAKE_CURRENT_LIST_DIR}/FilterNewsprintEngine.cpp ${CMAKE_CURRENT_LIST_DIR}/kernelNewsprint.cpp
                     ${CMAKE_CURRENT_LIST_DIR}/kernelCannyEdge.cpp ${CMAKE_CURRENT_LIST_DIR}/FilterDespeckleEngine.cpp
                     ${CMAKE_CURRENT_LIST_DIR}/kernelDespeckle.cpp)
