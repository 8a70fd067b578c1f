target_link_libraries(${LV_TEST_TARGET} PRIVATE PkgConfig::LV_JPEG PkgConfig::LV_LCMS2)
# Camera raw fixtures (a DNG) are written with libtiff, HEIF fixtures with libheif.
find_package(PkgConfig REQUIRED)
if(NOT TARGET PkgConfig::LV_TEST_TIFF)
  pkg_check_modules(LV_TEST_TIFF REQUIRED IMPORTED_TARGET GLOBAL libtiff-4)
endif()
target_link_libraries(${LV_TEST_TARGET} PRIVATE PkgConfig::LV_TEST_TIFF PkgConfig::LV_HEIF)
# PNG fixtures with chunks of our own need zlib's CRC.
find_package(ZLIB REQUIRED)
target_link_libraries(${LV_TEST_TARGET} PRIVATE ZLIB::ZLIB)
# The lossless transform is held against libjpeg-turbo's own transformer.
target_link_libraries(${LV_TEST_TARGET} PRIVATE PkgConfig::LV_TURBOJPEG)
# PNG fixtures of every colour type, depth and interlace are written with libpng.
find_package(PNG REQUIRED)
target_link_libraries(${LV_TEST_TARGET} PRIVATE PNG::PNG)
# WebP fixtures with a profile are written with libwebp's encoder.
target_link_libraries(${LV_TEST_TARGET} PRIVATE PkgConfig::LV_WEBP)
# The readers of outside files, whole and reduced (through the row sink and the box
# reducer), under the address and undefined-behaviour sanitizers (scripts/sanitize):
# counters, offsets and sizes that a file's length or header can push (sys: the
# items of HEIF files, their pictures decoded by libde265).
list(APPEND LV_SANITIZER_TESTS bmp tiff png psdhandler gif gifanimation readsagree previewbudget lvqimage
     hostileshapes jpeg ownreaders boxreducer sys)
# The reads of every format are held against OpenCV's area resampling
# (libopencv-core-dev, libopencv-imgproc-dev).
find_path(LV_OPENCV_INCLUDE_DIR opencv2/core.hpp PATH_SUFFIXES opencv4 REQUIRED)
find_library(LV_OPENCV_CORE_LIBRARY opencv_core REQUIRED)
find_library(LV_OPENCV_IMGPROC_LIBRARY opencv_imgproc REQUIRED)
target_include_directories(${LV_TEST_TARGET} SYSTEM PRIVATE ${LV_OPENCV_INCLUDE_DIR})
target_link_libraries(${LV_TEST_TARGET} PRIVATE ${LV_OPENCV_IMGPROC_LIBRARY} ${LV_OPENCV_CORE_LIBRARY})
