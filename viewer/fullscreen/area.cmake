# The media player decodes through FFmpeg (with libswresample for the audio sink's
# format and speed), plays sound through QtMultimedia and shows pictures through an
# OpenGL widget where a context can be made. The FFmpeg targets are those of the
# image layer; the Qt modules stay private.
find_package(Qt5 5.15 REQUIRED COMPONENTS Multimedia)
find_package(PkgConfig REQUIRED)
if(NOT TARGET PkgConfig::LV_FFMPEG)
  pkg_check_modules(LV_FFMPEG REQUIRED IMPORTED_TARGET GLOBAL libavformat libavcodec libswscale libavutil)
endif()
if(NOT TARGET PkgConfig::LV_SWRESAMPLE)
  pkg_check_modules(LV_SWRESAMPLE REQUIRED IMPORTED_TARGET GLOBAL libswresample)
endif()
target_link_libraries(${LV_TARGET} PRIVATE PkgConfig::LV_FFMPEG PkgConfig::LV_SWRESAMPLE Qt5::Multimedia)
