# The batch editor tab in the main window, per theme, from an X server: four photos
# in the strip and a 6000 x 4000 photo previewed at "longer" 1600, into
# build/artifacts/.
add_executable(lv_batchtab_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_batchtab_shot.cpp
                                ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp)
target_include_directories(lv_batchtab_shot PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery
                                                    ${CMAKE_SOURCE_DIR}/tests/support)
target_link_libraries(lv_batchtab_shot PRIVATE lv_app lv_batch Qt5::Test)
add_dependencies(lv_batchtab_shot lv_bundle)
lv_add_xvfb_test(NAME batch/editor/batchtab_screenshot SCREEN 1600x1000 TIMEOUT 240
                 COMMAND $<TARGET_FILE:lv_batchtab_shot> ${CMAKE_BINARY_DIR}/artifacts)

# The recipe panel's colour and filter groups over a previewed photo, per theme.
add_executable(lv_batchrecipe_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_batchrecipe_shot.cpp
                                   ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp)
target_include_directories(lv_batchrecipe_shot PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery
                                                       ${CMAKE_SOURCE_DIR}/tests/support)
target_link_libraries(lv_batchrecipe_shot PRIVATE lv_app lv_batch Qt5::Test)
add_dependencies(lv_batchrecipe_shot lv_bundle)
lv_add_xvfb_test(NAME batch/editor/batchrecipe_screenshot SCREEN 1600x1440 TIMEOUT 240
                 COMMAND $<TARGET_FILE:lv_batchrecipe_shot> ${CMAKE_BINARY_DIR}/artifacts)
