# The preset tests read the presets of the built bundle.
add_dependencies(${LV_TEST_TARGET} lv_bundle)

# A gradient button opened on the bundle's gradient fill presets, with a colour stop
# selected in its popup, on a real display per theme, into build/artifacts/.
add_executable(lv_gradient_button_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_gradient_button_shot.cpp
                                       ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp)
target_link_libraries(lv_gradient_button_shot PRIVATE lv_editor)
lv_add_xvfb_test(NAME editor/gradient/button_screenshot SCREEN 1000x900
                 COMMAND $<TARGET_FILE:lv_gradient_button_shot> ${CMAKE_BINARY_DIR}/artifacts)
