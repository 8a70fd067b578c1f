# The engine is driven inside an editor tab (for its busy overlay) with the stand-ins
# of the tab tests, and reads the program's texts and pattern from the built bundle.
target_include_directories(${LV_TEST_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/tests/editor/canvas
                                                     ${CMAKE_SOURCE_DIR}/tests/editor/tab)
target_sources(${LV_TEST_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/tests/editor/tab/EditorTabDoubles.h)
add_dependencies(${LV_TEST_TARGET} lv_bundle)
# A close while the draw brush's own thread paints (scripts/sanitize).
list(APPEND LV_SANITIZER_TESTS brushengine)

# The filter brushes on a real display: the brush list and the blur brush's page
# after a stroke, per theme, into build/artifacts/.
add_executable(lv_editor_filterbrushes_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_editor_filterbrushes_shot.cpp
                                            ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp)
target_include_directories(lv_editor_filterbrushes_shot PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery
                                                                ${CMAKE_SOURCE_DIR}/tests/editor/shot)
target_link_libraries(lv_editor_filterbrushes_shot PRIVATE lv_editor)
lv_add_xvfb_test(NAME editor/brushes/filterbrushes_screenshot SCREEN 1280x860
                 COMMAND $<TARGET_FILE:lv_editor_filterbrushes_shot> ${CMAKE_BINARY_DIR}/artifacts)

# The liquify brush on a real display: its controls beside a photo swirled under the
# cursor, per theme, into build/artifacts/.
add_executable(lv_editor_deform_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_editor_deform_shot.cpp
                                     ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp)
target_include_directories(lv_editor_deform_shot PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery
                                                         ${CMAKE_SOURCE_DIR}/tests/editor/shot)
target_link_libraries(lv_editor_deform_shot PRIVATE lv_editor)
lv_add_xvfb_test(NAME editor/brushes/deform_screenshot SCREEN 1280x860
                 COMMAND $<TARGET_FILE:lv_editor_deform_shot> ${CMAKE_BINARY_DIR}/artifacts)

# The exemplar engine's source map is checked against the "Inpaint" kernel through the kernel harness.
target_include_directories(${LV_TEST_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/tests/editor/kernels)

# The exemplar engine's fills of a hole in the generated photo at scale 1 and 4:
# build/artifacts/exemplar-fill.png.
add_executable(lv_exemplar_sheet ${CMAKE_CURRENT_LIST_DIR}/sheet/lv_exemplar_sheet.cpp)
target_include_directories(lv_exemplar_sheet PRIVATE ${CMAKE_SOURCE_DIR}/tests/editor/kernels
                                                     ${CMAKE_SOURCE_DIR}/tests/editor/kernels/sheet)
target_link_libraries(lv_exemplar_sheet PRIVATE lv_editor)
add_test(NAME editor/brushes/exemplar_sheet COMMAND lv_exemplar_sheet ${CMAKE_BINARY_DIR}/artifacts)
set_tests_properties(editor/brushes/exemplar_sheet PROPERTIES
  ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LANG=C.UTF-8;LC_ALL=C.UTF-8" TIMEOUT 300)

# The paint bucket on a real display: its page beside the photo after a pattern
# fill of the sky at 60 % opacity, per theme, into build/artifacts/.
add_executable(lv_editor_paintbucket_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_editor_paintbucket_shot.cpp
                                          ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp)
target_include_directories(lv_editor_paintbucket_shot PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery
                                                              ${CMAKE_SOURCE_DIR}/tests/editor/shot)
target_link_libraries(lv_editor_paintbucket_shot PRIVATE lv_editor)
lv_add_xvfb_test(NAME editor/brushes/paintbucket_screenshot SCREEN 1280x860
                 COMMAND $<TARGET_FILE:lv_editor_paintbucket_shot> ${CMAKE_BINARY_DIR}/artifacts)

# The coherence-transport, fast-marching and texture-synthesis fills of one hole in
# the generated photo: build/artifacts/moreinpaint-fill.png.
add_executable(lv_moreinpaint_sheet ${CMAKE_CURRENT_LIST_DIR}/sheet/lv_moreinpaint_sheet.cpp)
target_include_directories(lv_moreinpaint_sheet PRIVATE ${CMAKE_SOURCE_DIR}/tests/editor/kernels/sheet)
target_link_libraries(lv_moreinpaint_sheet PRIVATE lv_editor)
add_test(NAME editor/brushes/moreinpaint_sheet COMMAND lv_moreinpaint_sheet ${CMAKE_BINARY_DIR}/artifacts)
set_tests_properties(editor/brushes/moreinpaint_sheet PROPERTIES
  ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LANG=C.UTF-8;LC_ALL=C.UTF-8" TIMEOUT 300)

# The scatter brush on a real display: its tip list, preview and controls beside
# the photo after one stroke of stars, per theme, into build/artifacts/.
add_executable(lv_editor_drawbrushes_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_editor_drawbrushes_shot.cpp
                                          ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp)
target_include_directories(lv_editor_drawbrushes_shot PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery
                                                              ${CMAKE_SOURCE_DIR}/tests/editor/shot)
target_link_libraries(lv_editor_drawbrushes_shot PRIVATE lv_editor)
lv_add_xvfb_test(NAME editor/brushes/drawbrushes_screenshot SCREEN 1280x860
                 COMMAND $<TARGET_FILE:lv_editor_drawbrushes_shot> ${CMAKE_BINARY_DIR}/artifacts)

# The patch-match steps filling a 40 x 30 hole of the generated photo on one thread
# over a 2-level pyramid: build/artifacts/patchmatch-fill.png.
add_executable(lv_patchmatch_sheet ${CMAKE_CURRENT_LIST_DIR}/sheet/lv_patchmatch_sheet.cpp)
target_include_directories(lv_patchmatch_sheet PRIVATE ${CMAKE_SOURCE_DIR}/tests/editor/kernels/sheet)
target_link_libraries(lv_patchmatch_sheet PRIVATE lv_editor)
add_test(NAME editor/brushes/patchmatch_sheet COMMAND lv_patchmatch_sheet ${CMAKE_BINARY_DIR}/artifacts)
set_tests_properties(editor/brushes/patchmatch_sheet PROPERTIES
  ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LANG=C.UTF-8;LC_ALL=C.UTF-8" TIMEOUT 300)

# The healing brush on a real display: its controls (developer testing mode) beside
# a photo crossed by a wire, before and after a stroke along it, per theme, into
# build/artifacts/.
add_executable(lv_editor_healing_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_editor_healing_shot.cpp
                                      ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp)
target_include_directories(lv_editor_healing_shot PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery
                                                          ${CMAKE_SOURCE_DIR}/tests/editor/shot)
target_link_libraries(lv_editor_healing_shot PRIVATE lv_editor)
lv_add_xvfb_test(NAME editor/brushes/healing_screenshot SCREEN 1280x860
                 COMMAND $<TARGET_FILE:lv_editor_healing_shot> ${CMAKE_BINARY_DIR}/artifacts)
