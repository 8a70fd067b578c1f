# The views' tests write photos with GPS positions through the metadata builder of
# the thumbnail tests.
target_sources(${LV_TEST_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/tests/explorer/thumbnail/MetaBuilder.cpp)
find_package(ZLIB REQUIRED)
target_link_libraries(${LV_TEST_TARGET} PRIVATE ZLIB::ZLIB)

# The thumbnail grid on a real display: a program that scans a generated folder and
# saves a screenshot of its grid per theme and icon style into build/artifacts/.
add_executable(lv_explorer_grid_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_explorer_grid_shot.cpp
                                     ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp
                                     ${CMAKE_SOURCE_DIR}/tests/explorer/thumbnail/MetaBuilder.cpp)
target_include_directories(lv_explorer_grid_shot PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery)
find_package(ZLIB REQUIRED)
target_link_libraries(lv_explorer_grid_shot PRIVATE lv_explorer Qt5::Test ZLIB::ZLIB)
lv_add_xvfb_test(NAME explorer/browser/grid_screenshot SCREEN 1280x900 TIMEOUT 180
                 COMMAND $<TARGET_FILE:lv_explorer_grid_shot> ${CMAKE_BINARY_DIR}/artifacts)

# The folder navigator, path bar and folder list pane on a real display, one
# screenshot per theme into build/artifacts/.
add_executable(lv_explorer_folders_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_explorer_folders_shot.cpp
                                        ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp)
target_include_directories(lv_explorer_folders_shot PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery)
target_link_libraries(lv_explorer_folders_shot PRIVATE lv_explorer Qt5::Test)
lv_add_xvfb_test(NAME explorer/browser/folders_screenshot SCREEN 1000x700 TIMEOUT 120
                 COMMAND $<TARGET_FILE:lv_explorer_folders_shot> ${CMAKE_BINARY_DIR}/artifacts)
