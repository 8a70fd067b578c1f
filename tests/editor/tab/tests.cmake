# The editor canvas and a float panel on a real display: a program that shows a
# decorated picture with its grid, then a panel over it, and saves a screenshot of
# each per theme into build/artifacts/.
add_executable(lv_editor_canvas_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_editor_canvas_shot.cpp
                                     ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp)
target_include_directories(lv_editor_canvas_shot PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery)
target_link_libraries(lv_editor_canvas_shot PRIVATE lv_editor)
lv_add_xvfb_test(NAME editor/tab/canvas_screenshot SCREEN 1280x860
                 COMMAND $<TARGET_FILE:lv_editor_canvas_shot> ${CMAKE_BINARY_DIR}/artifacts)

# The tab and its modes are tested with the stand-ins of EditorTabDoubles.h over the
# canvas tests' history doubles, and read the program's texts from the built bundle.
target_include_directories(${LV_TEST_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/tests/editor/tab
                                                     ${CMAKE_SOURCE_DIR}/tests/editor/canvas)
add_dependencies(${LV_TEST_TARGET} lv_bundle)

# The editor tab on a real display, empty and with a photo, in both themes.
add_executable(lv_editor_tab_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_editor_tab_shot.cpp
                                  ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp)
target_include_directories(lv_editor_tab_shot PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery)
target_link_libraries(lv_editor_tab_shot PRIVATE lv_editor)
lv_add_xvfb_test(NAME editor/tab/tab_screenshot SCREEN 1280x860
                 COMMAND $<TARGET_FILE:lv_editor_tab_shot> ${CMAKE_BINARY_DIR}/artifacts)

# The save dialog over an edited photo on a real display, in both themes.
add_executable(lv_editor_save_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_editor_save_shot.cpp
                                   ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp)
target_include_directories(lv_editor_save_shot PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery)
target_link_libraries(lv_editor_save_shot PRIVATE lv_editor)
lv_add_xvfb_test(NAME editor/tab/save_screenshot SCREEN 1280x860
                 COMMAND $<TARGET_FILE:lv_editor_save_shot> ${CMAKE_BINARY_DIR}/artifacts)

# Project tests give their photo metadata written by the metadata library itself,
# through the image tests' fixture.
target_link_libraries(${LV_TEST_TARGET} PRIVATE PkgConfig::LV_EXIV2)
target_include_directories(${LV_TEST_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/image)

# The colour balance tool with its gradient sliders and the white balance tool with
# the colour magnifier, per theme, into build/artifacts/.
add_executable(lv_editor_colortools_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_editor_colortools_shot.cpp
                                         ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp)
target_include_directories(lv_editor_colortools_shot PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery ${CMAKE_SOURCE_DIR}/tests/editor/shot)
target_link_libraries(lv_editor_colortools_shot PRIVATE lv_editor)
lv_add_xvfb_test(NAME editor/tab/colortools_screenshot SCREEN 1280x860
                 COMMAND $<TARGET_FILE:lv_editor_colortools_shot> ${CMAKE_BINARY_DIR}/artifacts)

# The basic mode on a real display: its bar and the tool catalogue beside the
# photo, the catalogue with every group expanded, and the quick menu popup, per
# theme, into build/artifacts/.
add_executable(lv_editor_basicmode_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_editor_basicmode_shot.cpp
                                        ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp)
target_include_directories(lv_editor_basicmode_shot PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery ${CMAKE_SOURCE_DIR}/tests/editor/shot)
target_link_libraries(lv_editor_basicmode_shot PRIVATE lv_editor)
lv_add_xvfb_test(NAME editor/tab/basicmode_screenshot SCREEN 1280x860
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
lv_add_xvfb_test(NAME editor/tab/brushmode_screenshot SCREEN 1280x860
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
lv_add_xvfb_test(NAME editor/tab/objectmode_screenshot SCREEN 1280x860
                 COMMAND $<TARGET_FILE:lv_editor_objectmode_shot> ${CMAKE_BINARY_DIR}/artifacts)

# Project tests pick frames in the decoration panel with the decoration tests' helpers.
target_include_directories(${LV_TEST_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/tests/editor/decoration)

# The panel-fit test styles its windows as the screenshot programs do, through the
# widget gallery's frame.
target_link_libraries(${LV_TEST_TARGET} PRIVATE lv_test_gallery)
