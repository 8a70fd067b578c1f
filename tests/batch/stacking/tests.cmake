# The focus-stacking picker with three generated shots and the result dialog after
# the merge, opened by the viewer's Focus Stacking command, per theme into
# build/artifacts/.
add_executable(lv_stacking_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_stacking_shot.cpp
                                ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp)
target_include_directories(lv_stacking_shot PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery
                                                    ${CMAKE_SOURCE_DIR}/tests/support ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(lv_stacking_shot PRIVATE lv_batch Qt5::Test)
lv_add_xvfb_test(NAME batch/stacking/stacking_screenshot SCREEN 1280x900 TIMEOUT 180
                 COMMAND $<TARGET_FILE:lv_stacking_shot> ${CMAKE_BINARY_DIR}/artifacts)
