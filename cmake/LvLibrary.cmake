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

# lv_unity_batches(<target>)
# With LV_UNITY_BUILD, compiles the target's C++ sources in batches: up to
# LV_UNITY_BATCH files of one folder, in name order, as one translation unit, so
# that the headers and the debug information they share are made once per batch.
# Batches never span folders, so a change to one file recompiles its batch, not
# its library. A file with compile options of its own (the band loops) or marked
# SKIP_UNITY_BUILD_INCLUSION is compiled alone; mark a file so only when it cannot
# share a translation unit (say why beside the mark).
# Whatever LV_UNITY_BUILD says, the target's moc collection file is compiled
# without the precompiled header: in most targets every moc output is included by
# its source and the file is empty, and loading the 200 MB header for nothing cost
# about five processor seconds per target.
function(lv_unity_batches target)
  get_target_property(automoc ${target} AUTOMOC)
  if(automoc)
    get_target_property(autogen_dir ${target} AUTOGEN_BUILD_DIR)
    if(NOT autogen_dir)
      get_target_property(binary_dir ${target} BINARY_DIR)
      set(autogen_dir ${binary_dir}/${target}_autogen)
    endif()
    set_source_files_properties(${autogen_dir}/mocs_compilation.cpp
      TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  endif()
  if(NOT LV_UNITY_BUILD)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  list(SORT sources)
  set(folders)
  foreach(src ${sources})
    if(NOT src MATCHES "\\.cpp$")
      continue()
    endif()
    if(NOT IS_ABSOLUTE ${src})
      set(src ${source_dir}/${src})
    endif()
    get_source_file_property(options ${src} COMPILE_OPTIONS)
    get_source_file_property(skip ${src} SKIP_UNITY_BUILD_INCLUSION)
    if(options OR skip)
      continue()
    endif()
    get_filename_component(folder ${src} DIRECTORY)
    file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${folder})
    string(MAKE_C_IDENTIFIER "${folder}" key)
    if(NOT DEFINED count_${key})
      set(count_${key} 0)
      list(APPEND folders ${key})
    endif()
    math(EXPR batch "${count_${key}} / ${LV_UNITY_BATCH}")
    set_source_files_properties(${src} PROPERTIES UNITY_GROUP ${key}_${batch})
    math(EXPR count_${key} "${count_${key}} + 1")
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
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
  lv_unity_batches(${target})
endfunction()
