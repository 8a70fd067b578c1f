# The gallery of common widgets: built into the widget tests and into a program that
# takes a screenshot of it per theme under Xvfb, kept in build/artifacts/.
target_sources(${LV_TEST_TARGET} PRIVATE ${CMAKE_CURRENT_LIST_DIR}/gallery/WidgetGallery.cpp
                                         ${CMAKE_CURRENT_LIST_DIR}/gallery/CanvasPage.cpp)
target_include_directories(${LV_TEST_TARGET} PRIVATE ${CMAKE_CURRENT_LIST_DIR}/gallery)

add_executable(lv_widget_gallery ${CMAKE_CURRENT_LIST_DIR}/gallery/lv_widget_gallery.cpp
                                 ${CMAKE_CURRENT_LIST_DIR}/gallery/WidgetGallery.cpp
                                 ${CMAKE_CURRENT_LIST_DIR}/gallery/OutputPage.cpp
                                 ${CMAKE_CURRENT_LIST_DIR}/gallery/CanvasPage.cpp
                                 ${CMAKE_CURRENT_LIST_DIR}/gallery/PanelControlsPage.cpp)
target_link_libraries(lv_widget_gallery PRIVATE lv_common)
lv_add_xvfb_test(NAME common/widgets/gallery_screenshot SCREEN 1024x900
                 COMMAND $<TARGET_FILE:lv_widget_gallery> ${CMAKE_BINARY_DIR}/artifacts)

# The screen colour picker on a real X server.
add_executable(lv_colorpicker_xvfb ${CMAKE_CURRENT_LIST_DIR}/xvfb/lv_colorpicker_xvfb.cpp)
target_link_libraries(lv_colorpicker_xvfb PRIVATE lv_common Qt5::Test)
target_include_directories(lv_colorpicker_xvfb PRIVATE ${CMAKE_CURRENT_LIST_DIR}/gallery)
lv_add_xvfb_test(NAME common/widgets/colorpicker_xvfb SCREEN 800x600
                 COMMAND $<TARGET_FILE:lv_colorpicker_xvfb>)
if(NOT LV_XVFB)
  add_test(NAME common/widgets/colorpicker_xvfb
           COMMAND ${CMAKE_COMMAND} -E echo "Xvfb is not installed: the X11 picker test is skipped")
  set_tests_properties(common/widgets/colorpicker_xvfb PROPERTIES SKIP_REGULAR_EXPRESSION "is skipped")
endif()
