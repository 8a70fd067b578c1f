# The bundle's templates as chooser thumbnails and one rendered collage, from an X
# server, into build/artifacts/.
add_executable(lv_collagesheet_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_collagesheet_shot.cpp)
target_link_libraries(lv_collagesheet_shot PRIVATE lv_tools Qt5::Gui)
add_dependencies(lv_collagesheet_shot lv_bundle)
lv_add_xvfb_test(NAME tools/collage/templates_sheet SCREEN 1280x1024 TIMEOUT 120
                 COMMAND $<TARGET_FILE:lv_collagesheet_shot> ${CMAKE_BINARY_DIR}/artifacts)
# The tab button of the main window.
target_link_libraries(${LV_TEST_TARGET} PRIVATE lv_app)

# The tab in the main window, per theme, from an X server: a filled four-region
# collage with a selected text object, into build/artifacts/.
add_executable(lv_collagetab_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_collagetab_shot.cpp
                                  ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp)
target_include_directories(lv_collagetab_shot PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery
                                                      ${CMAKE_SOURCE_DIR}/tests/support)
target_link_libraries(lv_collagetab_shot PRIVATE lv_app lv_tools lv_viewer Qt5::Test)
add_dependencies(lv_collagetab_shot lv_bundle)
lv_add_xvfb_test(NAME tools/collage/collage_screenshot SCREEN 1600x1000 TIMEOUT 240
                 COMMAND $<TARGET_FILE:lv_collagetab_shot> ${CMAKE_BINARY_DIR}/artifacts)

# Region editing in the main window, per theme, from an X server: the region panel
# with its temperature pop-up over the hover outlines with a red corner.
add_executable(lv_collageregion_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_collageregion_shot.cpp
                                     ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp)
target_include_directories(lv_collageregion_shot PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery
                                                         ${CMAKE_SOURCE_DIR}/tests/support)
target_link_libraries(lv_collageregion_shot PRIVATE lv_app lv_tools lv_viewer Qt5::Test)
add_dependencies(lv_collageregion_shot lv_bundle)
lv_add_xvfb_test(NAME tools/collage/collageregion_screenshot SCREEN 1600x1000 TIMEOUT 240
                 COMMAND $<TARGET_FILE:lv_collageregion_shot> ${CMAKE_BINARY_DIR}/artifacts)

# Collage projects in the main window, per theme, from an X server: a reopened
# project with a text object and a reshaped line, and the more menu's entries.
add_executable(lv_collageproject_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_collageproject_shot.cpp
                                      ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp)
target_include_directories(lv_collageproject_shot PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery
                                                          ${CMAKE_SOURCE_DIR}/tests/support)
target_link_libraries(lv_collageproject_shot PRIVATE lv_app lv_tools lv_viewer Qt5::Test)
add_dependencies(lv_collageproject_shot lv_bundle)
lv_add_xvfb_test(NAME tools/collage/collageproject_screenshot SCREEN 1600x1000 TIMEOUT 240
                 COMMAND $<TARGET_FILE:lv_collageproject_shot> ${CMAKE_BINARY_DIR}/artifacts)
