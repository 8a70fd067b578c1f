# lv_refresh_autogen(<target> <sources>)
# Ninja's moc step only knows the files it saw last time, so a source added to an
# existing build (a rebase, a pull) can miss its "x.moc" or its moc_x.cpp. When the
# target's file list changes, drop the step's stamp so that moc runs again.
function(lv_refresh_autogen target sources)
  string(SHA1 sources_hash "${sources}")
  set(stamp_file ${CMAKE_CURRENT_BINARY_DIR}/${target}.sources)
  set(old_hash "")
  if(EXISTS ${stamp_file})
    file(READ ${stamp_file} old_hash)
  endif()
  if(NOT old_hash STREQUAL sources_hash)
    file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
    file(WRITE ${stamp_file} ${sources_hash})
  endif()
endfunction()

# lv_add_library(<target> AREAS <folder>...)
# Builds one library from every source below the named area folders of the current
# directory. An area that needs more than Qt (a system library, generated files)
# says so in its own "area.cmake", included with LV_TARGET set to the library, so
# that a new area never edits a shared build file.
function(lv_add_library target)
  cmake_parse_arguments(ARG "" "" "AREAS;QT" ${ARGN})
  set(sources)
  foreach(area ${ARG_AREAS})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${area})
      file(GLOB_RECURSE area_sources CONFIGURE_DEPENDS
        ${CMAKE_CURRENT_SOURCE_DIR}/${area}/*.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/${area}/*.c
        ${CMAKE_CURRENT_SOURCE_DIR}/${area}/*.h)
      list(APPEND sources ${area_sources})
    endif()
  endforeach()
  add_library(${target} SHARED ${sources})
  lv_refresh_autogen(${target} "${sources}")
  target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  foreach(area ${ARG_AREAS})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${area})
      target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/${area})
    endif()
  endforeach()
  target_precompile_headers(${target} PRIVATE ${CMAKE_SOURCE_DIR}/cmake/lv_pch.h)
  set(LV_TARGET ${target})
  foreach(area ${ARG_AREAS})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${area}/area.cmake)
      include(${CMAKE_CURRENT_SOURCE_DIR}/${area}/area.cmake)
    endif()
  endforeach()
endfunction()
