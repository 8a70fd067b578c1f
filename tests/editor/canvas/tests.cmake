# The histogram panel and a docked property dialog on a real display: a program that
# shows them over the canvas and saves a screenshot of each per theme into
# build/artifacts/.
add_executable(lv_editor_dock_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_editor_dock_shot.cpp
                                   ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp)
target_include_directories(lv_editor_dock_shot PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery)
target_link_libraries(lv_editor_dock_shot PRIVATE lv_editor)
lv_add_xvfb_test(NAME editor/canvas/dock_screenshot SCREEN 1280x860
                 COMMAND $<TARGET_FILE:lv_editor_dock_shot> ${CMAKE_BINARY_DIR}/artifacts)

# The editor tests read the program's texts and theme images from the built bundle.
add_dependencies(${LV_TEST_TARGET} lv_bundle)

# The editor tab on a real display, empty and with a photo, in both themes.
add_executable(lv_editor_tab_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_editor_tab_shot.cpp
                                  ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp)
target_include_directories(lv_editor_tab_shot PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery)
target_link_libraries(lv_editor_tab_shot PRIVATE lv_editor)
lv_add_xvfb_test(NAME editor/canvas/tab_screenshot SCREEN 1280x860
                 COMMAND $<TARGET_FILE:lv_editor_tab_shot> ${CMAKE_BINARY_DIR}/artifacts)

# The save dialog over an edited photo on a real display, in both themes.
add_executable(lv_editor_save_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_editor_save_shot.cpp
                                   ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp)
target_include_directories(lv_editor_save_shot PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery)
target_link_libraries(lv_editor_save_shot PRIVATE lv_editor)
lv_add_xvfb_test(NAME editor/canvas/save_screenshot SCREEN 1280x860
                 COMMAND $<TARGET_FILE:lv_editor_save_shot> ${CMAKE_BINARY_DIR}/artifacts)

# Project tests give their photo metadata written by the metadata library itself,
# through the image tests' fixture.
target_link_libraries(${LV_TEST_TARGET} PRIVATE PkgConfig::LV_EXIV2)
target_include_directories(${LV_TEST_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/image)
