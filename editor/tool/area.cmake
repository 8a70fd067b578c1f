# The "Lut3D" kernel registered here is built as a band loop (lv_band_loop_sources,
# editor/filter/area.cmake).
lv_band_loop_sources(${CMAKE_CURRENT_LIST_DIR}/kernelLut3D.cpp)
