# The zoom view on a real display: a program that shows generated photos through the
# view's own loader (at fit, zoomed with the navigator, half-way through a fade,
# pulled past its edge, and failed) and saves a screenshot of each per theme into
# build/artifacts/.
add_executable(lv_zoomview_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_zoomview_shot.cpp
                                ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp)
target_include_directories(lv_zoomview_shot PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery)
target_link_libraries(lv_zoomview_shot PRIVATE lv_viewer)
find_program(LV_XVFB_RUN xvfb-run)
if(LV_XVFB_RUN)
  add_test(NAME viewer/viewer/zoomview_screenshot
           COMMAND ${LV_XVFB_RUN} -a -s "-screen 0 1280x860x24" $<TARGET_FILE:lv_zoomview_shot> ${CMAKE_BINARY_DIR}/artifacts)
  set_tests_properties(viewer/viewer/zoomview_screenshot PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=xcb;LANG=C.UTF-8;LC_ALL=C.UTF-8" TIMEOUT 120
    # Two "xvfb-run -a" started at once can pick the same display number.
    RESOURCE_LOCK xvfb)
endif()

# The operations' tests write photos with metadata through the metadata builder of
# the thumbnail tests.
target_sources(${LV_TEST_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/tests/explorer/thumbnail/MetaBuilder.cpp)
find_package(ZLIB REQUIRED)
target_link_libraries(${LV_TEST_TARGET} PRIVATE ZLIB::ZLIB)
