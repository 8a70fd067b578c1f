# The fixtures are made by the benchmark itself: the DNG with the writer of the
# image tests (libtiff), the clip with the ffmpeg tool.
find_package(PkgConfig REQUIRED)
if(NOT TARGET PkgConfig::LV_TEST_TIFF)
  pkg_check_modules(LV_TEST_TIFF REQUIRED IMPORTED_TARGET GLOBAL libtiff-4)
endif()
target_sources(${LV_BENCH_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/image/MediaFixture.cpp
                                          ${CMAKE_SOURCE_DIR}/tests/support/LvFfmpeg.cpp)
target_include_directories(${LV_BENCH_TARGET} PRIVATE
  ${CMAKE_SOURCE_DIR}/tests/common/image ${CMAKE_SOURCE_DIR}/bench/common/image ${CMAKE_SOURCE_DIR}/tests/support)
target_link_libraries(${LV_BENCH_TARGET} PRIVATE Qt5::Test)
target_link_libraries(${LV_BENCH_TARGET} PRIVATE PkgConfig::LV_TEST_TIFF)
