# The media player on a real X server: plays a clip through the OpenGL output (on
# Mesa) and through the raster output and saves a screenshot of each into
# build/artifacts/.
add_executable(lv_mediaplayer_xvfb ${CMAKE_CURRENT_LIST_DIR}/xvfb/lv_mediaplayer_xvfb.cpp
                                   ${CMAKE_CURRENT_LIST_DIR}/MediaClips.cpp ${CMAKE_SOURCE_DIR}/tests/support/LvFfmpeg.cpp)
target_link_libraries(lv_mediaplayer_xvfb PRIVATE lv_viewer Qt5::Test)
target_include_directories(lv_mediaplayer_xvfb PRIVATE ${CMAKE_CURRENT_LIST_DIR} ${CMAKE_SOURCE_DIR}/tests/support)
lv_add_xvfb_test(NAME viewer/fullscreen/mediaplayer_xvfb SCREEN 1280x900 TIMEOUT 180
                 ENVIRONMENT LIBGL_ALWAYS_SOFTWARE=1
                 COMMAND $<TARGET_FILE:lv_mediaplayer_xvfb> ${CMAKE_BINARY_DIR}/artifacts)

# The loupe and full-screen tests write photos with metadata through the metadata
# builder of the thumbnail tests.
target_sources(${LV_TEST_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/tests/explorer/thumbnail/MetaBuilder.cpp)
find_package(ZLIB REQUIRED)
target_link_libraries(${LV_TEST_TARGET} PRIVATE ZLIB::ZLIB)

# The loupe on a real display: one cell and two cells over generated photos, per
# theme, saved into build/artifacts/.
add_executable(lv_loupe_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_loupe_shot.cpp
                             ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp)
target_include_directories(lv_loupe_shot PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery)
target_link_libraries(lv_loupe_shot PRIVATE lv_viewer Qt5::Test)
lv_add_xvfb_test(NAME viewer/fullscreen/loupe_screenshot SCREEN 1280x900 TIMEOUT 120
                 COMMAND $<TARGET_FILE:lv_loupe_shot> ${CMAKE_BINARY_DIR}/artifacts)

# Full screen on a real display: the view with its panels shown and half-way
# through a slideshow's fade, and the preview of one image with its zoom bar, per
# theme, saved into build/artifacts/.
add_executable(lv_fullscreen_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_fullscreen_shot.cpp
                                  ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp)
target_include_directories(lv_fullscreen_shot PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery)
target_link_libraries(lv_fullscreen_shot PRIVATE lv_viewer)
lv_add_xvfb_test(NAME viewer/fullscreen/fullscreen_screenshot SCREEN 1280x800 TIMEOUT 120
                 COMMAND $<TARGET_FILE:lv_fullscreen_shot> ${CMAKE_BINARY_DIR}/artifacts)
