# The capture dialog in the main window's tools menu, with the shell's test tabs.
target_link_libraries(${LV_TEST_TARGET} PRIVATE lv_app)
target_include_directories(${LV_TEST_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/tests/app/shell)
target_sources(${LV_TEST_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/tests/app/shell/TestTabs.h)
# The grab tests open plain X windows of their own.
find_package(PkgConfig REQUIRED)
pkg_check_modules(LV_TEST_XCB REQUIRED IMPORTED_TARGET xcb)
target_link_libraries(${LV_TEST_TARGET} PRIVATE PkgConfig::LV_TEST_XCB)

# The grab tests again on a real X server: one screen of two monitors' width, with
# Composite (Xvfb's default).
lv_add_xvfb_test(NAME tools/capture/screengrab_xvfb SCREEN 1600x600 TIMEOUT 120
                 ENVIRONMENT LV_SOURCE_DIR=${CMAKE_SOURCE_DIR} LV_BINARY_DIR=${CMAKE_BINARY_DIR}
                 COMMAND $<TARGET_FILE:${LV_TEST_TARGET}> screengrab)
# The picker and the recorder over real windows.
foreach(name colorpicker screenrecord)
  lv_add_xvfb_test(NAME tools/capture/${name}_xvfb SCREEN 1280x800 TIMEOUT 120
                   ENVIRONMENT LV_SOURCE_DIR=${CMAKE_SOURCE_DIR} LV_BINARY_DIR=${CMAKE_BINARY_DIR}
                   COMMAND $<TARGET_FILE:${LV_TEST_TARGET}> ${name})
endforeach()
add_dependencies(${LV_TEST_TARGET} lv_bundle)

# The capture dialog beside the main window and a region dragged on the dimmed
# overlay, per theme, from an X server, into build/artifacts/.
add_executable(lv_screencapture_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_screencapture_shot.cpp
                                     ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp)
target_include_directories(lv_screencapture_shot PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery
                                                         ${CMAKE_SOURCE_DIR}/tests/support)
target_link_libraries(lv_screencapture_shot PRIVATE lv_app lv_tools lv_viewer Qt5::Test)
add_dependencies(lv_screencapture_shot lv_bundle)
lv_add_xvfb_test(NAME tools/capture/screencapture_screenshot SCREEN 1600x1000 TIMEOUT 240
                 COMMAND $<TARGET_FILE:lv_screencapture_shot> ${CMAKE_BINARY_DIR}/artifacts)

# The colour picker with two picked colours and the recorder while it records, over a
# window of colour bands, per theme, from an X server, into build/artifacts/.
add_executable(lv_colorpicker_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_colorpicker_shot.cpp
                                   ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp)
target_include_directories(lv_colorpicker_shot PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery
                                                       ${CMAKE_SOURCE_DIR}/tests/support)
target_link_libraries(lv_colorpicker_shot PRIVATE lv_app lv_tools lv_viewer Qt5::Test)
add_dependencies(lv_colorpicker_shot lv_bundle)
lv_add_xvfb_test(NAME tools/capture/colorpicker_screenshot SCREEN 1600x1000 TIMEOUT 240
                 COMMAND $<TARGET_FILE:lv_colorpicker_shot> ${CMAKE_BINARY_DIR}/artifacts)
