# The HDR panel is tested inside an editor tab with the stand-ins of the tab
# tests, and reads the program's texts from the built bundle.
target_include_directories(${LV_TEST_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/tests/editor/canvas
                                                     ${CMAKE_SOURCE_DIR}/tests/editor/tab)
target_sources(${LV_TEST_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/tests/editor/tab/EditorTabDoubles.h)
add_dependencies(${LV_TEST_TARGET} lv_bundle)

# The HDR panel in testing mode with the Drago operator chosen and "more" open over
# the previewed photo in the editor tab on a real display, per theme, into
# build/artifacts/.
add_executable(lv_editor_hdr_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_editor_hdr_shot.cpp
                                  ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp)
target_include_directories(lv_editor_hdr_shot PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery
                                                      ${CMAKE_SOURCE_DIR}/tests/editor/shot)
target_link_libraries(lv_editor_hdr_shot PRIVATE lv_editor)
lv_add_xvfb_test(NAME editor/tonemap/hdr_screenshot SCREEN 1280x860
                 COMMAND $<TARGET_FILE:lv_editor_hdr_shot> ${CMAKE_BINARY_DIR}/artifacts)
# The same panel with the Pattanaik operator chosen (its multiplier, cone and rod
# controls).
lv_add_xvfb_test(NAME editor/tonemap/globaloperators_screenshot SCREEN 1280x860
                 ENVIRONMENT LV_HDR_SHOT_OPERATOR=pattanaik00
                 COMMAND $<TARGET_FILE:lv_editor_hdr_shot> ${CMAKE_BINARY_DIR}/artifacts)
