# The newsprint engine's row renderer, the despeckle engine's sliding histogram and
# the effect kernels are built as band loops (lv_band_loop_sources,
# editor/filter/area.cmake).
lv_band_loop_sources(${CMAKE_CURRENT_LIST_DIR}/FilterNewsprintEngine.cpp ${CMAKE_CURRENT_LIST_DIR}/kernelNewsprint.cpp
                     ${CMAKE_CURRENT_LIST_DIR}/kernelCannyEdge.cpp ${CMAKE_CURRENT_LIST_DIR}/FilterDespeckleEngine.cpp
                     ${CMAKE_CURRENT_LIST_DIR}/kernelDespeckle.cpp ${CMAKE_CURRENT_LIST_DIR}/FilterPerlinNoiseEngine.cpp
                     ${CMAKE_CURRENT_LIST_DIR}/kernelSwim.cpp ${CMAKE_CURRENT_LIST_DIR}/FilterStainedGlassEngine.cpp
                     ${CMAKE_CURRENT_LIST_DIR}/kernelStainedGlass.cpp ${CMAKE_CURRENT_LIST_DIR}/FilterStrokesEngine.cpp
                     ${CMAKE_CURRENT_LIST_DIR}/kernelStrokes.cpp)

# The bokeh engine's transforms run on FFTW in single precision (libfftw3-dev); its
# reference transform keeps its single-precision order like the band loops.
find_library(LV_FFTW3F_LIBRARY fftw3f REQUIRED)
target_link_libraries(${LV_TARGET} PRIVATE ${LV_FFTW3F_LIBRARY})
lv_band_loop_sources(${CMAKE_CURRENT_LIST_DIR}/FilterBokehblurEngine.cpp)
