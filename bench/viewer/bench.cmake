# The media player's benchmark reaches its decoding steps (and so FFmpeg's headers).
target_link_libraries(${LV_BENCH_TARGET} PRIVATE PkgConfig::LV_FFMPEG)

# The zoom-step, loupe-step, full-screen step and information benchmarks make their
# photos themselves: JPEGs from the photo fixture, DNGs with the writer of the image
# tests.
if(LV_BENCH_TARGET STREQUAL "bench_zoomstep" OR LV_BENCH_TARGET STREQUAL "bench_loupestep"
   OR LV_BENCH_TARGET STREQUAL "bench_fullscreenstep" OR LV_BENCH_TARGET STREQUAL "bench_viewerinfo")
  lv_bench_media_fixture(${LV_BENCH_TARGET})
endif()
