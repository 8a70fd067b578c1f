# The tab button of the main window.
target_link_libraries(${LV_TEST_TARGET} PRIVATE lv_app)
add_dependencies(${LV_TEST_TARGET} lv_bundle)

# The tab in the main window, per theme, from an X server: a generated photo with
# its background removed by a magic-eraser click, pending, into build/artifacts/.
add_executable(lv_cutouttab_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_cutouttab_shot.cpp
                                 ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp)
target_include_directories(lv_cutouttab_shot PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery
                                                     ${CMAKE_SOURCE_DIR}/tests/support)
target_link_libraries(lv_cutouttab_shot PRIVATE lv_app lv_tools lv_viewer Qt5::Test)
add_dependencies(lv_cutouttab_shot lv_bundle)
lv_add_xvfb_test(NAME tools/cutout/cutout_screenshot SCREEN 1600x1000 TIMEOUT 240
                 COMMAND $<TARGET_FILE:lv_cutouttab_shot> ${CMAKE_BINARY_DIR}/artifacts)

# The lasso and the brush in the main window, per theme, from an X server: an open
# multi-stroke outline with its handles, and a brushed stripe with the brush
# options, into build/artifacts/.
add_executable(lv_cutoutstrokes_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_cutoutstrokes_shot.cpp
                                     ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp)
target_include_directories(lv_cutoutstrokes_shot PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery
                                                         ${CMAKE_SOURCE_DIR}/tests/support)
target_link_libraries(lv_cutoutstrokes_shot PRIVATE lv_app lv_tools lv_viewer Qt5::Test)
add_dependencies(lv_cutoutstrokes_shot lv_bundle)
lv_add_xvfb_test(NAME tools/cutout/cutoutstrokes_screenshot SCREEN 1600x1000 TIMEOUT 240
                 COMMAND $<TARGET_FILE:lv_cutoutstrokes_shot> ${CMAKE_BINARY_DIR}/artifacts)
