# The adjustment panels are tested inside an editor tab with the stand-ins of the
# tab tests, and read the program's texts from the built bundle.
target_include_directories(${LV_TEST_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/tests/editor/canvas
                                                     ${CMAKE_SOURCE_DIR}/tests/editor/tab)
target_sources(${LV_TEST_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/tests/editor/tab/EditorTabDoubles.h)
add_dependencies(${LV_TEST_TARGET} lv_bundle)

# The resize panel with its preset popup open in the editor tab on a real display,
# per theme, into build/artifacts/.
add_executable(lv_editor_resize_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_editor_resize_shot.cpp
                                     ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp)
target_include_directories(lv_editor_resize_shot PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery ${CMAKE_SOURCE_DIR}/tests/editor/shot)
target_link_libraries(lv_editor_resize_shot PRIVATE lv_editor)
lv_add_xvfb_test(NAME editor/adjust/resize_screenshot SCREEN 1280x860
                 COMMAND $<TARGET_FILE:lv_editor_resize_shot> ${CMAKE_BINARY_DIR}/artifacts)

# The sharpen, blur, bloom, vignette, auto level (with its preset menu open),
# colour (with "more" expanded), local level enhancement and histogram
# equalization tools opened by id in the editor tab's property box beside their
# preview on a real display, per theme, into build/artifacts/.
add_executable(lv_editor_adjust_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_editor_adjust_shot.cpp
                                     ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp)
target_include_directories(lv_editor_adjust_shot PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery ${CMAKE_SOURCE_DIR}/tests/editor/shot)
target_link_libraries(lv_editor_adjust_shot PRIVATE lv_editor)
lv_add_xvfb_test(NAME editor/adjust/adjust_screenshot SCREEN 1280x860
                 COMMAND $<TARGET_FILE:lv_editor_adjust_shot> ${CMAKE_BINARY_DIR}/artifacts)

# The 3D LUT tool with a look file dropped on it in the editor tab on a real
# display, per theme, into build/artifacts/.
add_executable(lv_editor_lut_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_editor_lut_shot.cpp
                                  ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp)
target_include_directories(lv_editor_lut_shot PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery ${CMAKE_SOURCE_DIR}/tests/editor/shot)
target_link_libraries(lv_editor_lut_shot PRIVATE lv_editor)
lv_add_xvfb_test(NAME editor/adjust/lut_screenshot SCREEN 1280x860
                 COMMAND $<TARGET_FILE:lv_editor_lut_shot> ${CMAKE_BINARY_DIR}/artifacts)

# The crop tool with a rectangle, a circle over a pattern fill and a perspective
# quad in the editor tab on a real display, per theme, into build/artifacts/.
add_executable(lv_editor_crop_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_editor_crop_shot.cpp
                                   ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp)
target_include_directories(lv_editor_crop_shot PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery ${CMAKE_SOURCE_DIR}/tests/editor/shot)
target_link_libraries(lv_editor_crop_shot PRIVATE lv_editor)
lv_add_xvfb_test(NAME editor/adjust/crop_screenshot SCREEN 1280x860
                 COMMAND $<TARGET_FILE:lv_editor_crop_shot> ${CMAKE_BINARY_DIR}/artifacts)

# The hue and saturation tool on the reds channel beside its preview and the
# histograms on a real display, per theme, into build/artifacts/.
add_executable(lv_editor_huesaturation_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_editor_huesaturation_shot.cpp
                                            ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp)
target_include_directories(lv_editor_huesaturation_shot PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery ${CMAKE_SOURCE_DIR}/tests/editor/shot)
target_link_libraries(lv_editor_huesaturation_shot PRIVATE lv_editor)
lv_add_xvfb_test(NAME editor/adjust/huesaturation_screenshot SCREEN 1280x860
                 COMMAND $<TARGET_FILE:lv_editor_huesaturation_shot> ${CMAKE_BINARY_DIR}/artifacts)

# The curve and levels editors side by side in a gallery-styled window on a real
# display, per theme, into build/artifacts/.
add_executable(lv_toneeditors_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_toneeditors_shot.cpp
                                   ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp)
target_include_directories(lv_toneeditors_shot PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery)
target_link_libraries(lv_toneeditors_shot PRIVATE lv_editor)
lv_add_xvfb_test(NAME editor/adjust/toneeditors_screenshot SCREEN 1000x700
                 COMMAND $<TARGET_FILE:lv_toneeditors_shot> ${CMAKE_BINARY_DIR}/artifacts)

# The curves tool with an S curve and the levels tool with its histogram, each in
# the editor tab beside its preview on a real display, per theme, into
# build/artifacts/.
add_executable(lv_editor_curves_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_editor_curves_shot.cpp
                                     ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp)
target_include_directories(lv_editor_curves_shot PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery ${CMAKE_SOURCE_DIR}/tests/editor/shot)
target_link_libraries(lv_editor_curves_shot PRIVATE lv_editor)
lv_add_xvfb_test(NAME editor/adjust/curves_screenshot SCREEN 1280x860
                 COMMAND $<TARGET_FILE:lv_editor_curves_shot> ${CMAKE_BINARY_DIR}/artifacts)

# The colorize and the highlights and shadows tools opened from the basic mode's
# tool catalogue beside their previews on a real display, per theme, into
# build/artifacts/.
add_executable(lv_editor_tone_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_editor_tone_shot.cpp
                                   ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp)
target_include_directories(lv_editor_tone_shot PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery ${CMAKE_SOURCE_DIR}/tests/editor/shot)
target_link_libraries(lv_editor_tone_shot PRIVATE lv_editor)
lv_add_xvfb_test(NAME editor/adjust/tonepanels_screenshot SCREEN 1280x860
                 COMMAND $<TARGET_FILE:lv_editor_tone_shot> ${CMAKE_BINARY_DIR}/artifacts)

# The dehaze tool with "more" expanded beside its preview of a generated hazy photo
# on a real display, per theme, into build/artifacts/.
add_executable(lv_editor_dehaze_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_editor_dehaze_shot.cpp
                                     ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp)
target_include_directories(lv_editor_dehaze_shot PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery ${CMAKE_SOURCE_DIR}/tests/editor/shot)
target_link_libraries(lv_editor_dehaze_shot PRIVATE lv_editor)
lv_add_xvfb_test(NAME editor/adjust/dehaze_screenshot SCREEN 1280x860
                 COMMAND $<TARGET_FILE:lv_editor_dehaze_shot> ${CMAKE_BINARY_DIR}/artifacts)

# The selective colour tool with the reds adjusted, the colour fill tool and the
# black-and-white tool with its tint, each beside its preview on a real display,
# per theme, into build/artifacts/.
add_executable(lv_editor_colorclass_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_editor_colorclass_shot.cpp
                                         ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp)
target_include_directories(lv_editor_colorclass_shot PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery ${CMAKE_SOURCE_DIR}/tests/editor/shot)
target_link_libraries(lv_editor_colorclass_shot PRIVATE lv_editor)
lv_add_xvfb_test(NAME editor/adjust/colorclass_screenshot SCREEN 1280x860
                 COMMAND $<TARGET_FILE:lv_editor_colorclass_shot> ${CMAKE_BINARY_DIR}/artifacts)

# The gradient fill tool with a radial gradient and a moved centre and the gradient
# map tool, each beside its preview on a real display, per theme, into
# build/artifacts/.
add_executable(lv_editor_gradient_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_editor_gradient_shot.cpp
                                       ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp)
target_include_directories(lv_editor_gradient_shot PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery ${CMAKE_SOURCE_DIR}/tests/editor/shot)
target_link_libraries(lv_editor_gradient_shot PRIVATE lv_editor Qt5::Test)
lv_add_xvfb_test(NAME editor/adjust/gradient_screenshot SCREEN 1280x860
                 COMMAND $<TARGET_FILE:lv_editor_gradient_shot> ${CMAKE_BINARY_DIR}/artifacts)

# The colour emphasis tool after a pick on the photo and the reflection tool with a
# 30 % turn over a pattern background, each opened from the basic mode's tool
# catalogue beside its preview on a real display, per theme, into build/artifacts/.
add_executable(lv_editor_colorselect_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_editor_colorselect_shot.cpp
                                          ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp)
target_include_directories(lv_editor_colorselect_shot PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery ${CMAKE_SOURCE_DIR}/tests/editor/shot)
target_link_libraries(lv_editor_colorselect_shot PRIVATE lv_editor Qt5::Test)
lv_add_xvfb_test(NAME editor/adjust/colorselect_screenshot SCREEN 1280x860
                 COMMAND $<TARGET_FILE:lv_editor_colorselect_shot> ${CMAKE_BINARY_DIR}/artifacts)

# The magic colour tool and the film grain tool with its preset menu open, each
# beside its preview on a real display, per theme, into build/artifacts/.
add_executable(lv_editor_grain_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_editor_grain_shot.cpp
                                    ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp)
target_include_directories(lv_editor_grain_shot PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery ${CMAKE_SOURCE_DIR}/tests/editor/shot)
target_link_libraries(lv_editor_grain_shot PRIVATE lv_editor)
lv_add_xvfb_test(NAME editor/adjust/grain_screenshot SCREEN 1280x860
                 COMMAND $<TARGET_FILE:lv_editor_grain_shot> ${CMAKE_BINARY_DIR}/artifacts)
