# The metadata dialogs' tests write photos with metadata through the image tests'
# fixtures.
target_sources(${LV_TEST_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/image/ImageFixture.cpp)
target_include_directories(${LV_TEST_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/image)
target_link_libraries(${LV_TEST_TARGET} PRIVATE PkgConfig::LV_JPEG PkgConfig::LV_LCMS2)

# The metadata commands of the viewer tab and their dialogs on a real display, per
# theme, saved into build/artifacts/; the viewer tab's photos get their fields
# through the metadata library, the batch runs are the viewer tests' double.
add_executable(lv_metadata_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_metadata_shot.cpp
                                ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp)
target_include_directories(lv_metadata_shot PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery
                                                    ${CMAKE_SOURCE_DIR}/tests/support)
target_link_libraries(lv_metadata_shot PRIVATE lv_viewer Qt5::Test)
lv_add_xvfb_test(NAME viewer/metadata/dialogs_screenshot SCREEN 1280x900 TIMEOUT 180
                 COMMAND $<TARGET_FILE:lv_metadata_shot> ${CMAKE_BINARY_DIR}/artifacts)

# The menu of metadata tags over a plain window on a real display, per theme, with
# its date submenu and that submenu's "More" open.
add_executable(lv_tagmenu_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_tagmenu_shot.cpp)
target_link_libraries(lv_tagmenu_shot PRIVATE lv_viewer lv_test_gallery Qt5::Test)
lv_add_xvfb_test(NAME viewer/metadata/tagmenu_screenshot SCREEN 1280x900
                 COMMAND $<TARGET_FILE:lv_tagmenu_shot> ${CMAKE_BINARY_DIR}/artifacts)
