# The helper is checked in the more menus of the editor, batch editor and Combine
# tabs, with the program's texts from the built bundle.
target_link_libraries(${LV_TEST_TARGET} PRIVATE lv_editor lv_batch lv_tools)
add_dependencies(${LV_TEST_TARGET} lv_bundle)

# The editor tab with its more menu and the share menu open, per theme, into
# build/artifacts/.
add_executable(lv_sharemenu_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_sharemenu_shot.cpp
                                 ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp)
target_include_directories(lv_sharemenu_shot PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery)
target_link_libraries(lv_sharemenu_shot PRIVATE lv_share lv_editor)
add_dependencies(lv_sharemenu_shot lv_bundle)
lv_add_xvfb_test(NAME share/menu/sharemenu_screenshot SCREEN 1280x860
                 COMMAND $<TARGET_FILE:lv_sharemenu_shot> ${CMAKE_BINARY_DIR}/artifacts)
