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

# lv_moc_wrapper(<variable>): sets <variable> to the moc that targets run
# (cmake/lv_moc.in: Qt's moc given only the tree's and Qt's include folders, or
# the tree's alone where LV_MOC_QT_HEADERS is OFF), written into the build folder.
function(lv_moc_wrapper variable)
  if(DEFINED LV_MOC_QT_HEADERS AND NOT LV_MOC_QT_HEADERS)
    set(LV_MOC_QT_HEADERS OFF)
    set(wrapper ${CMAKE_BINARY_DIR}/lv_moc_tree)
  else()
    set(LV_MOC_QT_HEADERS ON)
    set(wrapper ${CMAKE_BINARY_DIR}/lv_moc)
  endif()
  get_target_property(lv_real_moc Qt5::moc IMPORTED_LOCATION)
  # Qt5Core_INCLUDE_DIRS: Qt's header folder, QtCore below it, the mkspec folder.
  list(GET Qt5Core_INCLUDE_DIRS 0 lv_qt_headers)
  list(GET Qt5Core_INCLUDE_DIRS 2 lv_qt_mkspec)
  get_filename_component(lv_qt_headers ${lv_qt_headers} ABSOLUTE)
  get_filename_component(lv_qt_mkspec ${lv_qt_mkspec} ABSOLUTE)
  configure_file(${CMAKE_SOURCE_DIR}/cmake/lv_moc.in ${wrapper} @ONLY
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  set(${variable} ${wrapper} PARENT_SCOPE)
endfunction()

# lv_unity_batches(<target>)
# With LV_UNITY_BUILD, compiles the target's C++ sources in batches: up to
# LV_UNITY_BATCH files of one folder, in name order, as one translation unit, so
# that the headers and the debug information they share are made once per batch.
# Batches never span folders, so a change to one file recompiles its batch, not
# its library. Files with compile options of their own (the band loops) are
# batched among the files of their folder with the same options, in batch files
# of our own that carry the options (CMake leaves such files out of its batches).
# A file marked SKIP_UNITY_BUILD_INCLUSION is compiled alone; mark a file so only
# when it cannot share a translation unit (say why beside the mark).
# Files with options of their own, and their batches, compile without the
# precompiled header: GCC gives the functions that follow a precompiled header the
# optimisation settings the header was made with, so the band loops' -O3 and
# contraction and trapping settings would silently fall back to the tree's.
# Whatever LV_UNITY_BUILD says, the target runs moc through lv_moc_wrapper. Its
# moc collection file is compiled without the precompiled header unless the target
# lists headers with Qt classes: in the test and screenshot programs every moc
# output is included by its source and the file is empty, and loading the 200 MB
# header for nothing cost about five processor seconds per target, while the
# libraries' collections hold hundreds of moc outputs and the header saves them
# about a quarter of their time.
function(lv_unity_batches target)
  get_target_property(automoc ${target} AUTOMOC)
  if(automoc)
    lv_moc_wrapper(moc)
    set_target_properties(${target} PROPERTIES AUTOMOC_EXECUTABLE ${moc})
    get_target_property(autogen_dir ${target} AUTOGEN_BUILD_DIR)
    if(NOT autogen_dir)
      get_target_property(binary_dir ${target} BINARY_DIR)
      set(autogen_dir ${binary_dir}/${target}_autogen)
    endif()
  endif()
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  if(automoc)
    # A target that lists headers with Qt classes (the libraries) has their moc
    # outputs in the collection file, which then reads the precompiled header like
    # its other sources; elsewhere the file is empty.
    set(moc_headers OFF)
    foreach(src ${sources})
      if(src MATCHES "\\.h$")
        if(NOT IS_ABSOLUTE ${src})
          set(src ${source_dir}/${src})
        endif()
        file(STRINGS ${src} qt_class REGEX "^[ \t]*(Q_OBJECT|Q_GADGET)" LIMIT_COUNT 1)
        if(qt_class)
          set(moc_headers ON)
          break()
        endif()
      endif()
    endforeach()
    if(NOT moc_headers)
      set_source_files_properties(${autogen_dir}/mocs_compilation.cpp
        TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    endif()
  endif()
  foreach(src ${sources})
    get_source_file_property(options ${src} COMPILE_OPTIONS)
    if(options)
      set_source_files_properties(${src} TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    endif()
  endforeach()
  if(NOT LV_UNITY_BUILD)
    return()
  endif()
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
    if(skip)
      continue()
    endif()
    get_filename_component(folder ${src} DIRECTORY)
    file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${folder})
    string(MAKE_C_IDENTIFIER "${folder}" key)
    if(options)
      string(MAKE_C_IDENTIFIER "${key}_${options}" okey)
      if(NOT DEFINED ofiles_${okey})
        set(ofiles_${okey})
        set(oopts_${okey} "${options}")
        set(okey_${okey} ${key})
        list(APPEND option_groups ${okey})
      endif()
      list(APPEND ofiles_${okey} ${src})
      continue()
    endif()
    if(NOT DEFINED count_${key})
      set(count_${key} 0)
      list(APPEND folders ${key})
    endif()
    math(EXPR batch "${count_${key}} / ${LV_UNITY_BATCH}")
    set_source_files_properties(${src} PROPERTIES UNITY_GROUP ${key}_${batch})
    math(EXPR count_${key} "${count_${key}} + 1")
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)

  get_target_property(binary_dir ${target} BINARY_DIR)
  set(group_index 0)
  foreach(okey ${option_groups})
    list(LENGTH ofiles_${okey} count)
    if(count LESS 2)
      continue()
    endif()
    math(EXPR group_index "${group_index} + 1")
    set(n 0)
    set(batch 0)
    set(content "")
    set(members)
    foreach(src ${ofiles_${okey}})
      string(APPEND content "#include \"${src}\"\n")
      list(APPEND members ${src})
      math(EXPR n "${n} + 1")
      math(EXPR left "${count} - ${batch} * ${LV_UNITY_BATCH} - ${n}")
      if(n EQUAL LV_UNITY_BATCH OR left EQUAL 0)
        # Written only when the list changes, so a configure does not recompile.
        set(batch_file ${binary_dir}/${target}_bands/${okey_${okey}}_${group_index}_${batch}.cpp)
        file(CONFIGURE OUTPUT ${batch_file} CONTENT "${content}" @ONLY)
        target_sources(${target} PRIVATE ${batch_file})
        set_source_files_properties(${batch_file} TARGET_DIRECTORY ${target} PROPERTIES
          COMPILE_OPTIONS "${oopts_${okey}}" SKIP_UNITY_BUILD_INCLUSION ON SKIP_PRECOMPILE_HEADERS ON)
        set_source_files_properties(${members} TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
        math(EXPR batch "${batch} + 1")
        set(n 0)
        set(content "")
        set(members)
      endif()
    endforeach()
  endforeach()
endfunction()

# lv_use_shared_pch(<target>)
# The tree's precompiled header (cmake/lv_pch.h: Qt Core, Gui, Widgets and a few
# standard headers) is made once, by the object library lv_pch, and used by every
# library and benchmark: their flags differ only in definitions the header does not
# read (the Qt module macros, a library's export macro). GCC accepts the header
# under other optimisation flags but then compiles what follows it with the
# header's, so sources with optimisation options of their own do not use it (see
# lv_unity_batches). One header instead of one per target saves about fifteen
# processor seconds per target on a cold build.
# The clang fuzz tree instruments some libraries and not others, and clang refuses
# a header made with other sanitizer flags, so there each library makes its own.
function(lv_use_shared_pch target)
  if(LV_BUILD_FUZZ)
    target_precompile_headers(${target} PRIVATE ${CMAKE_SOURCE_DIR}/cmake/lv_pch.h)
    return()
  endif()
  if(NOT TARGET lv_pch)
    file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/lv_pch.cpp CONTENT "// Holds the tree's precompiled header.\n")
    add_library(lv_pch OBJECT ${CMAKE_BINARY_DIR}/lv_pch.cpp)
    set_target_properties(lv_pch PROPERTIES AUTOMOC OFF)
    target_link_libraries(lv_pch PRIVATE Qt5::Core Qt5::Gui Qt5::Widgets)
    target_precompile_headers(lv_pch PRIVATE ${CMAKE_SOURCE_DIR}/cmake/lv_pch.h)
  endif()
  target_precompile_headers(${target} REUSE_FROM lv_pch)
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
  lv_use_shared_pch(${target})
  set(LV_TARGET ${target})
  foreach(area ${ARG_AREAS})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${area}/area.cmake)
      include(${CMAKE_CURRENT_SOURCE_DIR}/${area}/area.cmake)
    endif()
  endforeach()
  lv_unity_batches(${target})
endfunction()

# lv_hoisted_includes(<variable> <file>): appends to <variable> the #include lines
# of <file>, one per line, for a batch that includes them before it includes the
# file inside a namespace of its own (the benchmark entries, the screenshot
# programs of tests/): a header beside the file is named by its full path, so
# that the batch file finds it from the build folder.
function(lv_hoisted_includes variable file)
  get_filename_component(dir ${file} DIRECTORY)
  set(hoisted "${${variable}}")
  file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  foreach(line ${includes})
    if(line MATCHES "#[ \t]*include[ \t]*\"([^\"]+)\"")
      set(header ${CMAKE_MATCH_1})
      if(EXISTS ${dir}/${header})
        set(line "#include \"${dir}/${header}\"")
      endif()
    endif()
    string(APPEND hoisted "${line}\n")
  endforeach()
  set(${variable} "${hoisted}" PARENT_SCOPE)
endfunction()
