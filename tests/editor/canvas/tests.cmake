# The histogram panel and a docked property dialog on a real display: a program that
# shows them over the canvas and saves a screenshot of each per theme into
# build/artifacts/.
add_executable(lv_editor_dock_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_editor_dock_shot.cpp
                                   ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp)
target_include_directories(lv_editor_dock_shot PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery)
target_link_libraries(lv_editor_dock_shot PRIVATE lv_editor)
find_program(LV_XVFB_RUN xvfb-run)
if(LV_XVFB_RUN)
  add_test(NAME editor/canvas/dock_screenshot
           COMMAND ${LV_XVFB_RUN} -a -s "-screen 0 1280x860x24" $<TARGET_FILE:lv_editor_dock_shot> ${CMAKE_BINARY_DIR}/artifacts)
  set_tests_properties(editor/canvas/dock_screenshot PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=xcb;LANG=C.UTF-8;LC_ALL=C.UTF-8" TIMEOUT 120
    # Two "xvfb-run -a" started at once can pick the same display number.
    RESOURCE_LOCK xvfb)
endif()
