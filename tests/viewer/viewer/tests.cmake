# The zoom view on a real display: a program that shows generated photos through the
# view's own loader (at fit, zoomed with the navigator, half-way through a fade,
# pulled past its edge, and failed) and saves a screenshot of each per theme into
# build/artifacts/.
add_executable(lv_zoomview_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_zoomview_shot.cpp
                                ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp)
target_include_directories(lv_zoomview_shot PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery)
target_link_libraries(lv_zoomview_shot PRIVATE lv_viewer)
lv_add_xvfb_test(NAME viewer/viewer/zoomview_screenshot SCREEN 1280x860 TIMEOUT 120
                 COMMAND $<TARGET_FILE:lv_zoomview_shot> ${CMAKE_BINARY_DIR}/artifacts)

# The operations' tests write photos with metadata through the metadata builder of
# the thumbnail tests.
target_sources(${LV_TEST_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/tests/explorer/thumbnail/MetaBuilder.cpp)
find_package(ZLIB REQUIRED)
target_link_libraries(${LV_TEST_TARGET} PRIVATE ZLIB::ZLIB)

# The file commands on a real display: a program that opens the context menu over a
# JPEG and the rename dialog and saves a screenshot of each per theme into
# build/artifacts/.
add_executable(lv_vieweractions_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_vieweractions_shot.cpp
                                     ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp)
target_include_directories(lv_vieweractions_shot PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery
                                                         ${CMAKE_SOURCE_DIR}/tests/support)
target_link_libraries(lv_vieweractions_shot PRIVATE lv_viewer Qt5::Test)
lv_add_xvfb_test(NAME viewer/viewer/vieweractions_screenshot SCREEN 1280x860 TIMEOUT 120
                 ENVIRONMENT XDG_CURRENT_DESKTOP=GNOME
                 COMMAND $<TARGET_FILE:lv_vieweractions_shot> ${CMAKE_BINARY_DIR}/artifacts)

# The information tests write photos with metadata, a thumbnail and a colour profile
# through the image tests' fixtures.
target_sources(${LV_TEST_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/image/ImageFixture.cpp)
target_include_directories(${LV_TEST_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/image)
target_link_libraries(${LV_TEST_TARGET} PRIVATE PkgConfig::LV_JPEG PkgConfig::LV_LCMS2)

# The information pane with its dialog, the GIF player and the list filter dialogs
# on a real display, per theme, saved into build/artifacts/.
add_executable(lv_viewerinfo_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_viewerinfo_shot.cpp
                                  ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp)
target_include_directories(lv_viewerinfo_shot PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery
                                                      ${CMAKE_SOURCE_DIR}/tests/support)
target_link_libraries(lv_viewerinfo_shot PRIVATE lv_viewer Qt5::Test)
lv_add_xvfb_test(NAME viewer/viewer/viewerinfo_screenshot SCREEN 1280x900 TIMEOUT 120
                 COMMAND $<TARGET_FILE:lv_viewerinfo_shot> ${CMAKE_BINARY_DIR}/artifacts)

# The viewer tab on the explorer panel on a real display, per theme: the grid with
# file names and a clicked photo with its information pane, saved into
# build/artifacts/.
add_executable(lv_viewertab_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_viewertab_shot.cpp
                                 ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp)
target_include_directories(lv_viewertab_shot PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery
                                                     ${CMAKE_SOURCE_DIR}/tests/support)
target_link_libraries(lv_viewertab_shot PRIVATE lv_viewer Qt5::Test)
lv_add_xvfb_test(NAME viewer/viewer/viewertab_screenshot SCREEN 1280x860 TIMEOUT 120
                 COMMAND $<TARGET_FILE:lv_viewertab_shot> ${CMAKE_BINARY_DIR}/artifacts)
