# The grid stall benchmark makes its photos with the camera-like fixtures of the
# thumbnail benchmarks (the image tests' writers, Exiv2 metadata).
if(LV_BENCH_TARGET STREQUAL "bench_gridstall")
  find_package(PkgConfig REQUIRED)
  if(NOT TARGET PkgConfig::LV_TEST_TIFF)
    pkg_check_modules(LV_TEST_TIFF REQUIRED IMPORTED_TARGET GLOBAL libtiff-4)
  endif()
  target_sources(${LV_BENCH_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/image/MediaFixture.cpp
                                            ${CMAKE_SOURCE_DIR}/tests/support/LvFfmpeg.cpp)
  target_include_directories(${LV_BENCH_TARGET} PRIVATE
    ${CMAKE_SOURCE_DIR}/tests/common/image ${CMAKE_SOURCE_DIR}/bench/common/image ${CMAKE_SOURCE_DIR}/tests/support)
  target_link_libraries(${LV_BENCH_TARGET} PRIVATE Qt5::Test PkgConfig::LV_TEST_TIFF)
endif()
