# The "Scale" and "Warp" kernels registered here, and the mesh warp engine whose
# splats "Warp" runs, are built as band loops (lv_band_loop_sources,
# editor/filter/area.cmake).
lv_band_loop_sources(${CMAKE_CURRENT_LIST_DIR}/kernelScale.cpp ${CMAKE_CURRENT_LIST_DIR}/kernelWarp.cpp
                     ${CMAKE_CURRENT_LIST_DIR}/FilterTransformWarpEngine.cpp)

# The lens-identifier tables of LensfunExifEngine are written at build time from the
# lens-type tables of the metadata tool's Perl modules (libimage-exiftool-perl).
find_package(Perl REQUIRED)
set(lv_lenstypes_dir ${CMAKE_CURRENT_BINARY_DIR}/generated/geometry)
set(lv_lenstypes_header ${lv_lenstypes_dir}/LensTypeTables.h)
add_custom_command(
  OUTPUT ${lv_lenstypes_header}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${lv_lenstypes_dir}
  COMMAND ${PERL_EXECUTABLE} ${CMAKE_SOURCE_DIR}/resources/generate_lenstypes.pl ${lv_lenstypes_header}
  DEPENDS ${CMAKE_SOURCE_DIR}/resources/generate_lenstypes.pl
  COMMENT "Writing the lens-identifier tables"
  VERBATIM)
target_sources(${LV_TARGET} PRIVATE ${lv_lenstypes_header})
# Only the engine reads the tables: the folder goes on its own include path, not the
# library's (which would change every file's compile line), and so the engine is
# compiled alone rather than in the folder's unity batch.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/LensfunExifEngine.cpp PROPERTIES
  INCLUDE_DIRECTORIES ${lv_lenstypes_dir} SKIP_UNITY_BUILD_INCLUSION ON)

# The lens-profile correction reads its camera and lens profiles through lensfun
# (liblensfun-dev). Public, so that the tests and benchmarks that prepare a modifier
# for the "Lensfun" kernel find its header.
find_package(PkgConfig REQUIRED)
if(NOT TARGET PkgConfig::LV_LENSFUN)
  pkg_check_modules(LV_LENSFUN REQUIRED IMPORTED_TARGET GLOBAL lensfun)
endif()
target_link_libraries(${LV_TARGET} PUBLIC PkgConfig::LV_LENSFUN)
