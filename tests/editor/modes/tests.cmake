# The editor canvas and a float panel on a real display: a program that shows a
# decorated picture with its grid, then a panel over it, and saves a screenshot of
# each per theme into build/artifacts/.
add_executable(lv_editor_canvas_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_editor_canvas_shot.cpp
                                     ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp)
target_include_directories(lv_editor_canvas_shot PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery)
target_link_libraries(lv_editor_canvas_shot PRIVATE lv_editor)
lv_add_xvfb_test(NAME editor/modes/canvas_screenshot SCREEN 1280x860
                 COMMAND $<TARGET_FILE:lv_editor_canvas_shot> ${CMAKE_BINARY_DIR}/artifacts)

# The modes are tested inside an editor tab with the stand-ins of the canvas tests,
# and read the program's texts from the built bundle.
target_include_directories(${LV_TEST_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/tests/editor/canvas)
target_sources(${LV_TEST_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/tests/editor/canvas/EditorTabDoubles.h)
add_dependencies(${LV_TEST_TARGET} lv_bundle)

# A tool property widget in the editor tab on a real display: the property box with
# a tool's controls and buttons beside the histogram frame, its "more" group folded
# and open, per theme, into build/artifacts/.
add_executable(lv_editor_property_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_editor_property_shot.cpp
                                       ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp)
target_include_directories(lv_editor_property_shot PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery ${CMAKE_SOURCE_DIR}/tests/editor/shot)
target_link_libraries(lv_editor_property_shot PRIVATE lv_editor)
lv_add_xvfb_test(NAME editor/modes/property_screenshot SCREEN 1280x860
                 COMMAND $<TARGET_FILE:lv_editor_property_shot> ${CMAKE_BINARY_DIR}/artifacts)

# The colour balance tool with its gradient sliders and the white balance tool with
# the colour magnifier, per theme, into build/artifacts/.
add_executable(lv_editor_colortools_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_editor_colortools_shot.cpp
                                         ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp)
target_include_directories(lv_editor_colortools_shot PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery ${CMAKE_SOURCE_DIR}/tests/editor/shot)
target_link_libraries(lv_editor_colortools_shot PRIVATE lv_editor)
lv_add_xvfb_test(NAME editor/modes/colortools_screenshot SCREEN 1280x860
                 COMMAND $<TARGET_FILE:lv_editor_colortools_shot> ${CMAKE_BINARY_DIR}/artifacts)

# The preset tool with a chain of three entries and its add popup open in the
# editor tab on a real display, per theme, into build/artifacts/.
add_executable(lv_editor_preset_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_editor_preset_shot.cpp
                                     ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp)
target_include_directories(lv_editor_preset_shot PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery ${CMAKE_SOURCE_DIR}/tests/editor/shot)
target_link_libraries(lv_editor_preset_shot PRIVATE lv_editor)
lv_add_xvfb_test(NAME editor/modes/preset_screenshot SCREEN 1280x860
                 COMMAND $<TARGET_FILE:lv_editor_preset_shot> ${CMAKE_BINARY_DIR}/artifacts)

# The basic mode on a real display: its bar and the tool catalogue beside the
# photo, the catalogue with every group expanded, and the quick menu popup, per
# theme, into build/artifacts/.
add_executable(lv_editor_basicmode_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_editor_basicmode_shot.cpp
                                        ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp)
target_include_directories(lv_editor_basicmode_shot PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery ${CMAKE_SOURCE_DIR}/tests/editor/shot)
target_link_libraries(lv_editor_basicmode_shot PRIVATE lv_editor)
lv_add_xvfb_test(NAME editor/modes/basicmode_screenshot SCREEN 1280x860
                 COMMAND $<TARGET_FILE:lv_editor_basicmode_shot> ${CMAKE_BINARY_DIR}/artifacts)

# The brush mode and dialog drive the real brush layer, with the brush tests' helpers.
target_include_directories(${LV_TEST_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/tests/editor/brushes)

# The brush mode on a real display: the brush list, the paint brush after a stroke
# with the cursor, the stroke mask and the clone stamp choosing its source, per
# theme, into build/artifacts/.
add_executable(lv_editor_brushmode_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_editor_brushmode_shot.cpp
                                        ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp)
target_include_directories(lv_editor_brushmode_shot PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery ${CMAKE_SOURCE_DIR}/tests/editor/shot)
target_link_libraries(lv_editor_brushmode_shot PRIVATE lv_editor)
lv_add_xvfb_test(NAME editor/modes/brushmode_screenshot SCREEN 1280x860
                 COMMAND $<TARGET_FILE:lv_editor_brushmode_shot> ${CMAKE_BINARY_DIR}/artifacts)
target_sources(${LV_TEST_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/tests/editor/brushes/BrushDoubles.h)

# The object mode is tested with objects of the object tests' plain kind.
target_include_directories(${LV_TEST_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/tests/editor/objects)

# The editor in its object mode on a real display: an object turned by its grip with
# the angle read-out, one resized to a square with the size markers and one moved
# level with another, each in the middle of a mouse drag, per theme, into
# build/artifacts/.
add_executable(lv_editor_objectmode_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_editor_objectmode_shot.cpp
                                         ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp)
target_include_directories(lv_editor_objectmode_shot PRIVATE ${CMAKE_SOURCE_DIR}/tests/editor/shot
                                                             ${CMAKE_SOURCE_DIR}/tests/editor/objects)
target_link_libraries(lv_editor_objectmode_shot PRIVATE lv_editor)
add_dependencies(lv_editor_objectmode_shot lv_bundle)
lv_add_xvfb_test(NAME editor/modes/objectmode_screenshot SCREEN 1280x860
                 COMMAND $<TARGET_FILE:lv_editor_objectmode_shot> ${CMAKE_BINARY_DIR}/artifacts)

# An adjustment mask on the canvas on a real display: the bloom tool's mask
# controls in brush mode with a soft stroke in the mask view, and a linear shape,
# per theme, into build/artifacts/.
add_executable(lv_editor_mask_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_editor_mask_shot.cpp
                                   ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp)
target_include_directories(lv_editor_mask_shot PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery ${CMAKE_SOURCE_DIR}/tests/editor/shot)
target_link_libraries(lv_editor_mask_shot PRIVATE lv_editor Qt5::Test)
add_dependencies(lv_editor_mask_shot lv_bundle)
lv_add_xvfb_test(NAME editor/modes/mask_screenshot SCREEN 1280x860
                 COMMAND $<TARGET_FILE:lv_editor_mask_shot> ${CMAKE_BINARY_DIR}/artifacts)
