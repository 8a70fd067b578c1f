# The fixtures are made by the benchmark itself: the DNG with the writer of the
# image tests (libtiff), the clip with the ffmpeg tool.
lv_bench_media_fixture(${LV_BENCH_TARGET})
