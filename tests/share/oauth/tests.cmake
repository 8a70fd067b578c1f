# The sign-in clients against a fake service on 127.0.0.1, and their window over
# the embedded web view.
find_package(Qt5 5.15 REQUIRED COMPONENTS Network WebEngineWidgets)
target_link_libraries(${LV_TEST_TARGET} PRIVATE Qt5::Network lv_common_web Qt5::WebEngineWidgets)
# The network and web modules bring definitions of their own, so the shared
# precompiled header does not fit this folder.
set_target_properties(${LV_TEST_TARGET} PROPERTIES DISABLE_PRECOMPILE_HEADERS ON)
# The sign-in window again on a real display, with its screenshot in build/artifacts/.
lv_add_xvfb_test(NAME share/oauth/authdialog_xvfb SCREEN 1280x860 TIMEOUT 180
                 ENVIRONMENT LV_SHOT_DIR=${CMAKE_BINARY_DIR}/artifacts LV_SOURCE_DIR=${CMAKE_SOURCE_DIR}
                 COMMAND $<TARGET_FILE:${LV_TEST_TARGET}> authdialog)
target_link_libraries(${LV_TEST_TARGET} PRIVATE lv_test_gallery)
