# The light beam panel is tested inside an editor tab with the stand-ins of the tab
# tests, and reads the program's texts from the built bundle.
target_include_directories(${LV_TEST_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/tests/editor/canvas
                                                     ${CMAKE_SOURCE_DIR}/tests/editor/tab)
target_sources(${LV_TEST_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/tests/editor/tab/EditorTabDoubles.h)
add_dependencies(${LV_TEST_TARGET} lv_bundle)

# The light beam tool just after entry, its handle over the lit landscape in the
# editor tab on a real display, per theme, into build/artifacts/.
add_executable(lv_editor_lightbeam_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_editor_lightbeam_shot.cpp
                                        ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp)
target_include_directories(lv_editor_lightbeam_shot PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery
                                                            ${CMAKE_SOURCE_DIR}/tests/editor/shot)
target_link_libraries(lv_editor_lightbeam_shot PRIVATE lv_editor)
lv_add_xvfb_test(NAME editor/light/lightbeam_screenshot SCREEN 1280x860
                 COMMAND $<TARGET_FILE:lv_editor_lightbeam_shot> ${CMAKE_BINARY_DIR}/artifacts)

# Every light element painter with its defaults and with one key varied:
# build/artifacts/light-elements-sheet.png.
add_executable(lv_elements_sheet ${CMAKE_CURRENT_LIST_DIR}/sheet/lv_elements_sheet.cpp)
target_link_libraries(lv_elements_sheet PRIVATE lv_editor)
add_test(NAME editor/light/elements_sheet COMMAND lv_elements_sheet ${CMAKE_BINARY_DIR}/artifacts)
set_tests_properties(editor/light/elements_sheet PROPERTIES
  ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LANG=C.UTF-8;LC_ALL=C.UTF-8" TIMEOUT 300)

# The lens-flare tool over the landscape with the bundled lamp effect chosen and
# the light-shape popup of its generated controls open, per theme, into
# build/artifacts/.
add_executable(lv_editor_lensflare_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_editor_lensflare_shot.cpp
                                        ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp)
target_include_directories(lv_editor_lensflare_shot PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery
                                                            ${CMAKE_SOURCE_DIR}/tests/editor/shot)
target_link_libraries(lv_editor_lensflare_shot PRIVATE lv_editor)
add_dependencies(lv_editor_lensflare_shot lv_bundle)
lv_add_xvfb_test(NAME editor/light/lensflarepanel_screenshot SCREEN 1280x860
                 COMMAND $<TARGET_FILE:lv_editor_lensflare_shot> ${CMAKE_BINARY_DIR}/artifacts)

# The light-leak tool over the landscape with the bundled amber leak chosen and its
# generated controls under the separator, per theme, into build/artifacts/.
add_executable(lv_editor_lightleak_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_editor_lightleak_shot.cpp
                                        ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp)
target_include_directories(lv_editor_lightleak_shot PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery
                                                            ${CMAKE_SOURCE_DIR}/tests/editor/shot)
target_link_libraries(lv_editor_lightleak_shot PRIVATE lv_editor)
add_dependencies(lv_editor_lightleak_shot lv_bundle)
lv_add_xvfb_test(NAME editor/light/lightleakpanel_screenshot SCREEN 1280x860
                 COMMAND $<TARGET_FILE:lv_editor_lightleak_shot> ${CMAKE_BINARY_DIR}/artifacts)
