# The histogram panel and a docked property dialog on a real display: a program that
# shows them over the canvas and saves a screenshot of each per theme into
# build/artifacts/.
add_executable(lv_editor_dock_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_editor_dock_shot.cpp
                                   ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp)
target_include_directories(lv_editor_dock_shot PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery)
target_link_libraries(lv_editor_dock_shot PRIVATE lv_editor)
lv_add_xvfb_test(NAME editor/tool/dock_screenshot SCREEN 1280x860
                 COMMAND $<TARGET_FILE:lv_editor_dock_shot> ${CMAKE_BINARY_DIR}/artifacts)

# The tool framework is tested inside an editor tab with the stand-ins of the tab
# tests, and reads the program's texts from the built bundle.
target_include_directories(${LV_TEST_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/tests/editor/tab
                                                     ${CMAKE_SOURCE_DIR}/tests/editor/canvas)
target_sources(${LV_TEST_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/tests/editor/tab/EditorTabDoubles.h)
add_dependencies(${LV_TEST_TARGET} lv_bundle)

# A tool property widget in the editor tab on a real display: the property box with
# a tool's controls and buttons beside the histogram frame, its "more" group folded
# and open, per theme, into build/artifacts/.
add_executable(lv_editor_property_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_editor_property_shot.cpp
                                       ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp)
target_include_directories(lv_editor_property_shot PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery ${CMAKE_SOURCE_DIR}/tests/editor/shot)
target_link_libraries(lv_editor_property_shot PRIVATE lv_editor)
lv_add_xvfb_test(NAME editor/tool/property_screenshot SCREEN 1280x860
                 COMMAND $<TARGET_FILE:lv_editor_property_shot> ${CMAKE_BINARY_DIR}/artifacts)

# The preset tool with a chain of three entries and its add popup open in the
# editor tab on a real display, per theme, into build/artifacts/.
add_executable(lv_editor_preset_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_editor_preset_shot.cpp
                                     ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp)
target_include_directories(lv_editor_preset_shot PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery ${CMAKE_SOURCE_DIR}/tests/editor/shot)
target_link_libraries(lv_editor_preset_shot PRIVATE lv_editor)
lv_add_xvfb_test(NAME editor/tool/preset_screenshot SCREEN 1280x860
                 COMMAND $<TARGET_FILE:lv_editor_preset_shot> ${CMAKE_BINARY_DIR}/artifacts)

# An adjustment mask on the canvas on a real display: the bloom tool's mask
# controls in brush mode with a soft stroke in the mask view, and a linear shape,
# per theme, into build/artifacts/.
add_executable(lv_editor_mask_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_editor_mask_shot.cpp
                                   ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp)
target_include_directories(lv_editor_mask_shot PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery ${CMAKE_SOURCE_DIR}/tests/editor/shot)
target_link_libraries(lv_editor_mask_shot PRIVATE lv_editor Qt5::Test)
add_dependencies(lv_editor_mask_shot lv_bundle)
lv_add_xvfb_test(NAME editor/tool/mask_screenshot SCREEN 1280x860
                 COMMAND $<TARGET_FILE:lv_editor_mask_shot> ${CMAKE_BINARY_DIR}/artifacts)
