# The media player on a real X server: plays a clip through the OpenGL output (on
# Mesa) and through the raster output and saves a screenshot of each into
# build/artifacts/.
add_executable(lv_mediaplayer_xvfb ${CMAKE_CURRENT_LIST_DIR}/xvfb/lv_mediaplayer_xvfb.cpp
                                   ${CMAKE_CURRENT_LIST_DIR}/MediaClips.cpp ${CMAKE_SOURCE_DIR}/tests/support/LvFfmpeg.cpp)
target_link_libraries(lv_mediaplayer_xvfb PRIVATE lv_viewer Qt5::Test)
target_include_directories(lv_mediaplayer_xvfb PRIVATE ${CMAKE_CURRENT_LIST_DIR} ${CMAKE_SOURCE_DIR}/tests/support)
find_program(LV_XVFB_RUN xvfb-run)
if(LV_XVFB_RUN)
  add_test(NAME viewer/fullscreen/mediaplayer_xvfb
           COMMAND ${LV_XVFB_RUN} -a -s "-screen 0 1280x900x24" $<TARGET_FILE:lv_mediaplayer_xvfb> ${CMAKE_BINARY_DIR}/artifacts)
  set_tests_properties(viewer/fullscreen/mediaplayer_xvfb PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=xcb;LANG=C.UTF-8;LC_ALL=C.UTF-8;LIBGL_ALWAYS_SOFTWARE=1" TIMEOUT 180
    # Two "xvfb-run -a" started at once can pick the same display number.
    RESOURCE_LOCK xvfb)
endif()
