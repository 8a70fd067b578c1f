# Thumbnail strips on a real display: a program that fills two strips with generated
# photos through the thumbnail engine and saves a screenshot per theme into
# build/artifacts/.
add_executable(lv_strip_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_strip_shot.cpp
                             ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp)
target_include_directories(lv_strip_shot PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery)
target_link_libraries(lv_strip_shot PRIVATE lv_explorer)
lv_add_xvfb_test(NAME explorer/models/strip_screenshot SCREEN 1100x700 TIMEOUT 180
                 COMMAND $<TARGET_FILE:lv_strip_shot> ${CMAKE_BINARY_DIR}/artifacts)
