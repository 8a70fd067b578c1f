# The grid stall benchmark makes its photos with the camera-like fixtures of the
# thumbnail benchmarks (the image tests' writers, Exiv2 metadata).
if(LV_BENCH_TARGET STREQUAL "bench_gridstall")
  lv_bench_media_fixture(${LV_BENCH_TARGET})
endif()
