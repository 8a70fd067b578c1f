# Image input and output: libjpeg-turbo decodes JPEG, Little CMS converts colour
# profiles, Exiv2 holds the metadata. The targets are global so that tests, fuzz
# targets and benchmarks can link the same libraries.
find_package(PkgConfig REQUIRED)
if(NOT TARGET PkgConfig::LV_JPEG)
  pkg_check_modules(LV_JPEG REQUIRED IMPORTED_TARGET GLOBAL libjpeg)
  pkg_check_modules(LV_LCMS2 REQUIRED IMPORTED_TARGET GLOBAL lcms2)
  pkg_check_modules(LV_EXIV2 REQUIRED IMPORTED_TARGET GLOBAL exiv2)
endif()
target_link_libraries(${LV_TARGET} PUBLIC PkgConfig::LV_EXIV2 PRIVATE PkgConfig::LV_JPEG PkgConfig::LV_LCMS2)

# Lossless JPEG rotate and flip go through libjpeg's coefficient interface; the
# tests hold them against libjpeg-turbo's own transformer behind TurboJPEG.
if(NOT TARGET PkgConfig::LV_TURBOJPEG)
  pkg_check_modules(LV_TURBOJPEG REQUIRED IMPORTED_TARGET GLOBAL libturbojpeg)
endif()

# The system reader layer: HEIF through libheif, its HEVC pictures through libde265
# where the layer decodes them itself (IMGHeifItems), camera raw through the
# thread-safe LibRaw, video stills, sizes and durations through FFmpeg.
if(NOT TARGET PkgConfig::LV_HEIF)
  pkg_check_modules(LV_HEIF REQUIRED IMPORTED_TARGET GLOBAL libheif)
  pkg_check_modules(LV_DE265 REQUIRED IMPORTED_TARGET GLOBAL libde265)
  pkg_check_modules(LV_LIBRAW REQUIRED IMPORTED_TARGET GLOBAL libraw_r)
  pkg_check_modules(LV_FFMPEG REQUIRED IMPORTED_TARGET GLOBAL libavformat libavcodec libswscale libavutil)
endif()
target_link_libraries(${LV_TARGET} PRIVATE PkgConfig::LV_HEIF PkgConfig::LV_DE265 PkgConfig::LV_LIBRAW
                      PkgConfig::LV_FFMPEG)

# The generic CMYK profile that JPEG decoding falls back to lies in ":/res/icc/".
# It is compiled in from the distribution's ghostscript profiles; without it CMYK
# files are converted by the plain formula.
find_file(LV_CMYK_PROFILE default_cmyk.icc
  PATHS /usr/share/color/icc/ghostscript
  NO_DEFAULT_PATH)
if(NOT LV_CMYK_PROFILE)
  file(GLOB _lv_gs_profiles /usr/share/ghostscript/*/iccprofiles/default_cmyk.icc)
  list(GET _lv_gs_profiles 0 _lv_first_profile)
  if(_lv_first_profile)
    set(LV_CMYK_PROFILE ${_lv_first_profile} CACHE FILEPATH "CMYK profile compiled into the image layer" FORCE)
  endif()
endif()
if(LV_CMYK_PROFILE)
  set(_lv_icc_qrc ${CMAKE_CURRENT_BINARY_DIR}/lv_image_icc.qrc)
  file(WRITE ${_lv_icc_qrc}.in
    "<RCC><qresource prefix=\"/res/icc\"><file alias=\"Generic CMYK Profile.icc\">${LV_CMYK_PROFILE}</file></qresource></RCC>\n")
  configure_file(${_lv_icc_qrc}.in ${_lv_icc_qrc} COPYONLY)
  qt5_add_resources(_lv_icc_sources ${_lv_icc_qrc})
  target_sources(${LV_TARGET} PRIVATE ${_lv_icc_sources})
else()
  message(WARNING "No CMYK colour profile found (package libgs-common); CMYK JPEGs use the plain formula")
endif()

# zlib deflates the PNG pictures of project containers in bands (IMGPng).
find_package(ZLIB REQUIRED)
target_link_libraries(${LV_TARGET} PRIVATE ZLIB::ZLIB)

# Reduced reads: libpng inflates PNG rows one at a time into the reduced copy,
# libwebp scales WebP pictures while it decodes them, libtiff gives TIFF pictures
# band by band (IMGPngRead, IMGWebp, IMGTiff).
find_package(PNG REQUIRED)
if(NOT TARGET PkgConfig::LV_WEBP)
  pkg_check_modules(LV_WEBP REQUIRED IMPORTED_TARGET GLOBAL libwebp libwebpdemux)
  pkg_check_modules(LV_TIFF REQUIRED IMPORTED_TARGET GLOBAL libtiff-4)
endif()
target_link_libraries(${LV_TARGET} PRIVATE PNG::PNG PkgConfig::LV_WEBP PkgConfig::LV_TIFF)

# giflib writes GIF files and turns them losslessly; the quantiser's palette is in
# its colour-map form, so users of the quantiser get the library too.
find_package(GIF 5 REQUIRED)
target_link_libraries(${LV_TARGET} PUBLIC GIF::GIF)

# The PSD and PSB reader is a static image plug-in of this library: its plug-in
# entry is compiled in static form and registered while the library loads.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/QPsdPlugin.cpp PROPERTIES
  COMPILE_DEFINITIONS QT_STATICPLUGIN
  SKIP_PRECOMPILE_HEADERS ON)
