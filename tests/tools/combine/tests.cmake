# Multi-frame GIF fixtures are written through giflib.
find_library(LV_TEST_GIF_LIBRARY gif REQUIRED)
target_link_libraries(${LV_TEST_TARGET} PRIVATE ${LV_TEST_GIF_LIBRARY})
# The tab button of the main window.
target_link_libraries(${LV_TEST_TARGET} PRIVATE lv_app)
# The main window's texts and themes come from the resource bundle.
add_dependencies(${LV_TEST_TARGET} lv_bundle)

# The tab in the main window, per theme, from an X server: six photos as a
# three-column tile grid with titles, into build/artifacts/.
add_executable(lv_combinetab_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_combinetab_shot.cpp
                                  ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp)
target_include_directories(lv_combinetab_shot PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery
                                                      ${CMAKE_SOURCE_DIR}/tests/support)
target_link_libraries(lv_combinetab_shot PRIVATE lv_app lv_tools lv_viewer Qt5::Test)
add_dependencies(lv_combinetab_shot lv_bundle)
lv_add_xvfb_test(NAME tools/combine/combine_screenshot SCREEN 1600x1000 TIMEOUT 240
                 COMMAND $<TARGET_FILE:lv_combinetab_shot> ${CMAKE_BINARY_DIR}/artifacts)
