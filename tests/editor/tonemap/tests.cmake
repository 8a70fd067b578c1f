# The local Laplacian kernel tests run their bands as the tone-mapping kernel
# tests do (TonemapRuns.h).
# The HDR panel is tested inside an editor tab with the stand-ins of the tab
# tests, and reads the program's texts from the built bundle.
target_include_directories(${LV_TEST_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/tests/editor/canvas
                                                     ${CMAKE_SOURCE_DIR}/tests/editor/tab
                                                     ${CMAKE_SOURCE_DIR}/tests/editor/kernels)
target_sources(${LV_TEST_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/tests/editor/tab/EditorTabDoubles.h)
add_dependencies(${LV_TEST_TARGET} lv_bundle)

# The HDR panel in testing mode with the Drago operator chosen and "more" open over
# the previewed photo in the editor tab on a real display, per theme, into
# build/artifacts/.
add_executable(lv_editor_hdr_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_editor_hdr_shot.cpp
                                  ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp)
target_include_directories(lv_editor_hdr_shot PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery
                                                      ${CMAKE_SOURCE_DIR}/tests/editor/shot)
target_link_libraries(lv_editor_hdr_shot PRIVATE lv_editor)
lv_add_xvfb_test(NAME editor/tonemap/hdr_screenshot SCREEN 1280x860
                 COMMAND $<TARGET_FILE:lv_editor_hdr_shot> ${CMAKE_BINARY_DIR}/artifacts)
# The same panel with the Pattanaik operator chosen (its multiplier, cone and rod
# controls).
lv_add_xvfb_test(NAME editor/tonemap/globaloperators_screenshot SCREEN 1280x860
                 ENVIRONMENT LV_HDR_SHOT_OPERATOR=pattanaik00
                 COMMAND $<TARGET_FILE:lv_editor_hdr_shot> ${CMAKE_BINARY_DIR}/artifacts)
# The bilateral-filter operator's tests compare its blur with OpenCV's own
# (libopencv-imgproc-dev).
find_path(LV_OPENCV_INCLUDE_DIR opencv2/core.hpp PATH_SUFFIXES opencv4 REQUIRED)
find_library(LV_OPENCV_CORE_LIBRARY opencv_core REQUIRED)
find_library(LV_OPENCV_IMGPROC_LIBRARY opencv_imgproc REQUIRED)
target_include_directories(${LV_TEST_TARGET} SYSTEM PRIVATE ${LV_OPENCV_INCLUDE_DIR})
target_link_libraries(${LV_TEST_TARGET} PRIVATE ${LV_OPENCV_CORE_LIBRARY} ${LV_OPENCV_IMGPROC_LIBRARY})
# The HDR panel with the gradient-domain operator chosen (its alpha, beta,
# saturation, noise and detail controls).
lv_add_xvfb_test(NAME editor/tonemap/localoperators_screenshot SCREEN 1280x860
                 ENVIRONMENT LV_HDR_SHOT_OPERATOR=fattal02
                 COMMAND $<TARGET_FILE:lv_editor_hdr_shot> ${CMAKE_BINARY_DIR}/artifacts)
# The local Laplacian panel over its preview and the CLAHE panel with "more"
# open, per theme.
add_executable(lv_editor_laplacian_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_editor_laplacian_shot.cpp
                                        ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp)
target_include_directories(lv_editor_laplacian_shot PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery
                                                            ${CMAKE_SOURCE_DIR}/tests/editor/shot)
target_link_libraries(lv_editor_laplacian_shot PRIVATE lv_editor)
lv_add_xvfb_test(NAME editor/tonemap/laplacian_screenshot SCREEN 1280x860
                 COMMAND $<TARGET_FILE:lv_editor_laplacian_shot> ${CMAKE_BINARY_DIR}/artifacts)
