# The bundle's templates as chooser thumbnails and one rendered collage, from an X
# server, into build/artifacts/.
add_executable(lv_collagesheet_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_collagesheet_shot.cpp)
target_link_libraries(lv_collagesheet_shot PRIVATE lv_tools Qt5::Gui)
add_dependencies(lv_collagesheet_shot lv_bundle)
lv_add_xvfb_test(NAME tools/collage/templates_sheet SCREEN 1280x1024 TIMEOUT 120
                 COMMAND $<TARGET_FILE:lv_collagesheet_shot> ${CMAKE_BINARY_DIR}/artifacts)
# The tab button of the main window.
target_link_libraries(${LV_TEST_TARGET} PRIVATE lv_app)

# lv_collage_window_shot(<program> <test>): a screenshot program of the tab in the
# main window, per theme, from an X server, into build/artifacts/.
function(lv_collage_window_shot program test)
  add_executable(${program} ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/shot/${program}.cpp
                            ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp)
  target_include_directories(${program} PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery
                                                ${CMAKE_SOURCE_DIR}/tests/support)
  target_link_libraries(${program} PRIVATE lv_app lv_tools lv_viewer Qt5::Test)
  add_dependencies(${program} lv_bundle)
  lv_add_xvfb_test(NAME tools/collage/${test} SCREEN 1600x1000 TIMEOUT 240
                   COMMAND $<TARGET_FILE:${program}> ${CMAKE_BINARY_DIR}/artifacts)
endfunction()

# A filled four-region collage with a selected text object.
lv_collage_window_shot(lv_collagetab_shot collage_screenshot)
# The region panel with its temperature pop-up over the hover outlines with a red corner.
lv_collage_window_shot(lv_collageregion_shot collageregion_screenshot)
# A reopened project with a text object and a reshaped line, and the more menu's entries.
lv_collage_window_shot(lv_collageproject_shot collageproject_screenshot)
