# The tone-mapping engines and the kernels registered beside them are built as band
# loops (lv_band_loop_sources, editor/filter/area.cmake); the panel and the tool
# rows are not.
file(GLOB _lv_tonemap_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
list(FILTER _lv_tonemap_sources EXCLUDE REGEX "/(EditorProperty[^/]*|TonemapTools)\\.cpp$")
lv_band_loop_sources(${_lv_tonemap_sources})
