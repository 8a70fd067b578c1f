# The media player's benchmark reaches its decoding steps (and so FFmpeg's headers).
target_link_libraries(${LV_BENCH_TARGET} PRIVATE PkgConfig::LV_FFMPEG)
