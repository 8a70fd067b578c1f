# The triangles panel is tested inside an editor tab with the stand-ins of the tab
# tests, and reads the program's texts from the built bundle.
target_include_directories(${LV_TEST_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/tests/editor/canvas
                                                     ${CMAKE_SOURCE_DIR}/tests/editor/tab)
target_sources(${LV_TEST_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/tests/editor/tab/EditorTabDoubles.h)
add_dependencies(${LV_TEST_TARGET} lv_bundle)

# The triangles tool with high detail and white outlines over the previewed
# landscape in the editor tab on a real display, per theme, into build/artifacts/.
add_executable(lv_editor_triangles_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_editor_triangles_shot.cpp
                                        ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp)
target_include_directories(lv_editor_triangles_shot PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery
                                                            ${CMAKE_SOURCE_DIR}/tests/editor/shot)
target_link_libraries(lv_editor_triangles_shot PRIVATE lv_editor)
lv_add_xvfb_test(NAME editor/lowpoly/triangles_screenshot SCREEN 1280x860
                 COMMAND $<TARGET_FILE:lv_editor_triangles_shot> ${CMAKE_BINARY_DIR}/artifacts)
