# The uploaders against a fake service on 127.0.0.1, the credential store, and
# the share dialog.
find_package(Qt5 5.15 REQUIRED COMPONENTS Network WebEngineWidgets)
target_link_libraries(${LV_TEST_TARGET} PRIVATE Qt5::Network lv_common_web Qt5::WebEngineWidgets)
# The network and web modules bring definitions of their own, so the shared
# precompiled header does not fit this folder.
set_target_properties(${LV_TEST_TARGET} PROPERTIES DISABLE_PRECOMPILE_HEADERS ON)
# The credential store once more with a Secret Service of its own on a private
# session bus (the entry share/upload/secretstore runs with none).
find_program(LV_DBUS_RUN_SESSION dbus-run-session)
if(LV_DBUS_RUN_SESSION)
  add_test(NAME share/upload/secretstore_keyring
           COMMAND ${CMAKE_CURRENT_LIST_DIR}/secret-session.sh $<TARGET_FILE:${LV_TEST_TARGET}> secretstore)
  set_tests_properties(share/upload/secretstore_keyring PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LANG=C.UTF-8;LC_ALL=C.UTF-8;LV_SOURCE_DIR=${CMAKE_SOURCE_DIR};LV_BINARY_DIR=${CMAKE_BINARY_DIR}"
    TIMEOUT 120)
endif()

# The upload dialog of the web-album service in both themes, into build/artifacts/.
add_executable(lv_sharedialog_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_sharedialog_shot.cpp
                                   ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp)
target_include_directories(lv_sharedialog_shot PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery)
target_link_libraries(lv_sharedialog_shot PRIVATE lv_share)
add_dependencies(lv_sharedialog_shot lv_bundle)
lv_add_xvfb_test(NAME share/upload/sharedialog_screenshot SCREEN 1280x860
                 COMMAND $<TARGET_FILE:lv_sharedialog_shot> ${CMAKE_BINARY_DIR}/artifacts)
