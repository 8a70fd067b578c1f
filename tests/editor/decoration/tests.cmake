# The decoration panel is also opened from the basic mode with the stand-ins of the
# canvas and tab tests, and its toasts read the program's texts from the built
# bundle.
target_include_directories(${LV_TEST_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/tests/editor/canvas
                                                     ${CMAKE_SOURCE_DIR}/tests/editor/tab)
add_dependencies(${LV_TEST_TARGET} lv_bundle)

# The decoration panel over a photo in the editor tab on a real display, on each of
# its tabs, per theme, into build/artifacts/.
add_executable(lv_editor_decoration_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_editor_decoration_shot.cpp
                                         ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp)
target_include_directories(lv_editor_decoration_shot PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery
                                                             ${CMAKE_SOURCE_DIR}/tests/editor/shot)
target_link_libraries(lv_editor_decoration_shot PRIVATE lv_editor)
lv_add_xvfb_test(NAME editor/decoration/decoration_screenshot SCREEN 1280x860
                 COMMAND $<TARGET_FILE:lv_editor_decoration_shot> ${CMAKE_BINARY_DIR}/artifacts)
