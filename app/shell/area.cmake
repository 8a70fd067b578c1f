# The build time of the About box, in UTC, regenerated at every build.
set(lv_buildtime_cpp ${CMAKE_CURRENT_BINARY_DIR}/generated/LvBuildTime.cpp)
add_custom_target(lv_buildtime
  BYPRODUCTS ${lv_buildtime_cpp}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/generated
  COMMAND ${CMAKE_COMMAND} -DOUTPUT=${lv_buildtime_cpp} -P ${CMAKE_SOURCE_DIR}/cmake/LvBuildTime.cmake
  VERBATIM)
target_sources(${LV_TARGET} PRIVATE ${lv_buildtime_cpp})
add_dependencies(${LV_TARGET} lv_buildtime)
# A plain source: it would not gain from the precompiled header.
set_source_files_properties(${lv_buildtime_cpp} PROPERTIES SKIP_PRECOMPILE_HEADERS ON SKIP_AUTOMOC ON)
