# PNG fixtures get their chunk CRCs and compressed text from zlib.
find_package(ZLIB REQUIRED)
target_link_libraries(${LV_TEST_TARGET} PRIVATE ZLIB::ZLIB)
# HEIC fixtures are written with libheif.
if(NOT TARGET PkgConfig::LV_HEIF)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(LV_HEIF REQUIRED IMPORTED_TARGET GLOBAL libheif)
endif()
target_link_libraries(${LV_TEST_TARGET} PRIVATE PkgConfig::LV_HEIF)
# Camera raw fixtures (a DNG written with libtiff) come from the image layer's tests.
if(NOT TARGET PkgConfig::LV_TEST_TIFF)
  pkg_check_modules(LV_TEST_TIFF REQUIRED IMPORTED_TARGET GLOBAL libtiff-4)
endif()
target_sources(${LV_TEST_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/image/MediaFixture.cpp)
target_include_directories(${LV_TEST_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/image)
target_link_libraries(${LV_TEST_TARGET} PRIVATE PkgConfig::LV_TEST_TIFF)
