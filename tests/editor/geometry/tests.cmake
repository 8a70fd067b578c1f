# The geometry panels are tested in the basic mode of an editor tab with
# the stand-ins of the canvas and tab tests, and read the program's texts from the
# built bundle.
target_include_directories(${LV_TEST_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/tests/editor/canvas
                                                     ${CMAKE_SOURCE_DIR}/tests/editor/tab)
add_dependencies(${LV_TEST_TARGET} lv_bundle)

# The rotate panel at 30 degrees without keeping the size and the straighten panel
# at 5.25 degrees over a photo in the editor tab on a real display, per theme, into
# build/artifacts/.
add_executable(lv_editor_rotate_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_editor_rotate_shot.cpp
                                     ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp)
target_include_directories(lv_editor_rotate_shot PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery
                                                         ${CMAKE_SOURCE_DIR}/tests/editor/shot)
target_link_libraries(lv_editor_rotate_shot PRIVATE lv_editor)
lv_add_xvfb_test(NAME editor/geometry/rotate_screenshot SCREEN 1280x860
                 COMMAND $<TARGET_FILE:lv_editor_rotate_shot> ${CMAKE_BINARY_DIR}/artifacts)

# The stretch panel after a band drag and a vertical stretch of 160 over a photo in
# the editor tab on a real display, per theme, into build/artifacts/.
add_executable(lv_editor_stretch_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_editor_stretch_shot.cpp
                                      ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp)
target_include_directories(lv_editor_stretch_shot PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery
                                                          ${CMAKE_SOURCE_DIR}/tests/editor/shot)
target_link_libraries(lv_editor_stretch_shot PRIVATE lv_editor)
lv_add_xvfb_test(NAME editor/geometry/stretch_screenshot SCREEN 1280x860
                 COMMAND $<TARGET_FILE:lv_editor_stretch_shot> ${CMAKE_BINARY_DIR}/artifacts)

# The free-transform panel in perspective mode with a dragged corner and the grid
# on, over a photo in the editor tab on a real display, per theme, into
# build/artifacts/.
add_executable(lv_editor_transform_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_editor_transform_shot.cpp
                                        ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp)
target_include_directories(lv_editor_transform_shot PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery
                                                            ${CMAKE_SOURCE_DIR}/tests/editor/shot)
target_link_libraries(lv_editor_transform_shot PRIVATE lv_editor)
lv_add_xvfb_test(NAME editor/geometry/transform_screenshot SCREEN 1280x860
                 COMMAND $<TARGET_FILE:lv_editor_transform_shot> ${CMAKE_BINARY_DIR}/artifacts)

# The warp panel with the top edge bent and a corner pulled out over a photo in the
# editor tab on a real display, per theme, into build/artifacts/.
add_executable(lv_editor_warp_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_editor_warp_shot.cpp
                                   ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp)
target_include_directories(lv_editor_warp_shot PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery
                                                       ${CMAKE_SOURCE_DIR}/tests/editor/shot)
target_link_libraries(lv_editor_warp_shot PRIVATE lv_editor)
lv_add_xvfb_test(NAME editor/geometry/warp_screenshot SCREEN 1280x860
                 COMMAND $<TARGET_FILE:lv_editor_warp_shot> ${CMAKE_BINARY_DIR}/artifacts)

# The scissor-cut panel with a torn paper edge chosen and the result beside the
# band over a photo in the editor tab on a real display, per theme, into
# build/artifacts/.
add_executable(lv_editor_cut_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_editor_cut_shot.cpp
                                  ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp)
target_include_directories(lv_editor_cut_shot PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery
                                                      ${CMAKE_SOURCE_DIR}/tests/editor/shot)
target_link_libraries(lv_editor_cut_shot PRIVATE lv_editor)
lv_add_xvfb_test(NAME editor/geometry/cut_screenshot SCREEN 1280x860
                 COMMAND $<TARGET_FILE:lv_editor_cut_shot> ${CMAKE_BINARY_DIR}/artifacts)

# The lens-correction panel with a distortion of -40 and its guide grid over a
# photo, then the perspective, chromatic-aberration and tiny-planet panels, in the
# editor tab on a real display, per theme, into build/artifacts/.
add_executable(lv_editor_lens_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_editor_lens_shot.cpp
                                   ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp)
target_include_directories(lv_editor_lens_shot PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery
                                                       ${CMAKE_SOURCE_DIR}/tests/editor/shot)
target_link_libraries(lv_editor_lens_shot PRIVATE lv_editor)
lv_add_xvfb_test(NAME editor/geometry/lens_screenshot SCREEN 1280x860
                 COMMAND $<TARGET_FILE:lv_editor_lens_shot> ${CMAKE_BINARY_DIR}/artifacts)

# The lens-profile correction with the camera and lens of the photo's metadata
# preselected from the bundled lens database, over a photo in the editor tab on a
# real display, per theme, into build/artifacts/.
add_executable(lv_editor_lensfun_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_editor_lensfun_shot.cpp
                                      ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp)
target_include_directories(lv_editor_lensfun_shot PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery
                                                          ${CMAKE_SOURCE_DIR}/tests/editor/shot)
target_link_libraries(lv_editor_lensfun_shot PRIVATE lv_editor)
lv_add_xvfb_test(NAME editor/geometry/lensfun_screenshot SCREEN 1280x860
                 COMMAND $<TARGET_FILE:lv_editor_lensfun_shot> ${CMAKE_BINARY_DIR}/artifacts)
