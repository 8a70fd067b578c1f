# The preset tests read the presets of the built bundle.
add_dependencies(${LV_TEST_TARGET} lv_bundle)

# The preset grid and the stop editor of the gradient editor on a real display, per
# theme, into build/artifacts/.
add_executable(lv_gradient_parts_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_gradient_parts_shot.cpp
                                      ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp)
target_link_libraries(lv_gradient_parts_shot PRIVATE lv_editor)
lv_add_xvfb_test(NAME editor/gradient/parts_screenshot SCREEN 900x700
                 COMMAND $<TARGET_FILE:lv_gradient_parts_shot> ${CMAKE_BINARY_DIR}/artifacts)
