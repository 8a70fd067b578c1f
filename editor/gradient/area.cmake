# The gradient fill kernel calls the renderers of this folder and is built as a
# band loop (lv_band_loop_sources, editor/filter/area.cmake).
lv_band_loop_sources(${CMAKE_CURRENT_LIST_DIR}/kernelGradientFill.cpp)
