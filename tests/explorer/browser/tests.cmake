# The thumbnail grid on a real display: a program that scans a generated folder and
# saves a screenshot of its grid per theme and icon style into build/artifacts/.
add_executable(lv_explorer_grid_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_explorer_grid_shot.cpp
                                     ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp
                                     ${CMAKE_SOURCE_DIR}/tests/explorer/thumbnail/MetaBuilder.cpp)
target_include_directories(lv_explorer_grid_shot PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery)
find_package(ZLIB REQUIRED)
target_link_libraries(lv_explorer_grid_shot PRIVATE lv_explorer Qt5::Test ZLIB::ZLIB)
find_program(LV_XVFB_RUN xvfb-run)
if(LV_XVFB_RUN)
  add_test(NAME explorer/browser/grid_screenshot
           COMMAND ${LV_XVFB_RUN} -a -s "-screen 0 1280x900x24" $<TARGET_FILE:lv_explorer_grid_shot> ${CMAKE_BINARY_DIR}/artifacts)
  set_tests_properties(explorer/browser/grid_screenshot PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=xcb;LANG=C.UTF-8;LC_ALL=C.UTF-8" TIMEOUT 180
    # Two "xvfb-run -a" started at once can pick the same display number.
    RESOURCE_LOCK xvfb)
endif()
