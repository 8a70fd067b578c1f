# The 3D renders once more on an X server, where a GL context can be made
# (offscreen there is none).
lv_add_xvfb_test(NAME editor/threed/render3d_gl SCREEN 1280x860
                 ENVIRONMENT LV_SOURCE_DIR=${CMAKE_SOURCE_DIR} LV_BINARY_DIR=${CMAKE_BINARY_DIR}
                 COMMAND $<TARGET_FILE:${LV_TEST_TARGET}> render3d)

# The stand-in photo on every solid and sheet as one contact sheet, into
# build/artifacts/.
add_executable(lv_editor_render3d_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_editor_render3d_shot.cpp
                                       ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp)
target_link_libraries(lv_editor_render3d_shot PRIVATE lv_editor)
add_dependencies(lv_editor_render3d_shot lv_bundle)
lv_add_xvfb_test(NAME editor/threed/render3d_screenshot SCREEN 1280x860 TIMEOUT 300
                 COMMAND $<TARGET_FILE:lv_editor_render3d_shot> ${CMAKE_BINARY_DIR}/artifacts)

# The 3D object panel with the cube in its fourth style turned by a drag, and the
# plane panel with the sides curled, over a photo in the editor tab on a real
# display (llvmpipe renders there), per theme, into build/artifacts/.
add_executable(lv_editor_panels3d_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_editor_panels3d_shot.cpp
                                       ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp)
target_include_directories(lv_editor_panels3d_shot PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery
                                                           ${CMAKE_SOURCE_DIR}/tests/editor/shot)
target_link_libraries(lv_editor_panels3d_shot PRIVATE lv_editor)
add_dependencies(lv_editor_panels3d_shot lv_bundle)
lv_add_xvfb_test(NAME editor/threed/panels3d_screenshot SCREEN 1280x860 TIMEOUT 300
                 COMMAND $<TARGET_FILE:lv_editor_panels3d_shot> ${CMAKE_BINARY_DIR}/artifacts)
