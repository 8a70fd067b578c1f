# The benchmarks of this folder: one program, benchset_viewer, of which
# build/bench/bench_<name> runs one entry. To add a benchmark, write
# bench_<name>.cpp with LV_BENCH_MAIN (bench/LvBench.h) and list it here.
lv_bench_program(
  bench_fullscreenstep.cpp
  bench_largepictures.cpp
  bench_loupestep.cpp
  bench_mediaplayer.cpp
  bench_openonfile.cpp
  bench_viewerinfo.cpp
  bench_zoomstep.cpp
)

# The media player's benchmark reaches its decoding steps (and so FFmpeg's headers).
target_link_libraries(${LV_BENCH_TARGET} PRIVATE PkgConfig::LV_FFMPEG)

# The zoom-step, loupe-step, full-screen step and information benchmarks make their
# photos themselves: JPEGs from the photo fixture, DNGs with the writer of the image
# tests.
lv_bench_media_fixture(${LV_BENCH_TARGET})
# The large pictures' HEIC is written with libheif.
if(NOT TARGET PkgConfig::LV_HEIF)
  pkg_check_modules(LV_HEIF REQUIRED IMPORTED_TARGET GLOBAL libheif)
endif()
target_link_libraries(${LV_BENCH_TARGET} PRIVATE PkgConfig::LV_HEIF)

# The folder opened on one of its files drives the main window (the application
# shell, and the start of the shell's benchmarks).
target_link_libraries(${LV_BENCH_TARGET} PRIVATE lv_app)
target_include_directories(${LV_BENCH_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/bench/app)
add_dependencies(${LV_BENCH_TARGET} lv_bundle)
