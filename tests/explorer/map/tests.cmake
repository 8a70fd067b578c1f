# The map dialogs and their page in the embedded web view.
find_package(Qt5 5.15 REQUIRED COMPONENTS WebEngineWidgets Network)
target_link_libraries(${LV_TEST_TARGET} PRIVATE lv_explorer_map Qt5::WebEngineWidgets Qt5::Network)
# The web engine brings definitions of its own, so the shared precompiled header
# does not fit this folder.
set_target_properties(${LV_TEST_TARGET} PROPERTIES DISABLE_PRECOMPILE_HEADERS ON)
# The page comes from the resource bundle.
add_dependencies(${LV_TEST_TARGET} lv_bundle)

# The map dialog opened by a process of the tests' user (root in CI) with no sandbox
# switch of its own, on a real display; the screenshot goes into build/artifacts/.
add_executable(lv_mapdialog_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_mapdialog_shot.cpp
                                 ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp)
target_include_directories(lv_mapdialog_shot PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery)
target_link_libraries(lv_mapdialog_shot PRIVATE lv_explorer_map lv_explorer Qt5::WebEngineWidgets)
set_target_properties(lv_mapdialog_shot PROPERTIES DISABLE_PRECOMPILE_HEADERS ON)
add_dependencies(lv_mapdialog_shot lv_bundle)
lv_add_xvfb_test(NAME explorer/map/mapdialog_screenshot SCREEN 1280x1024 TIMEOUT 180
                 COMMAND $<TARGET_FILE:lv_mapdialog_shot> ${CMAKE_BINARY_DIR}/artifacts)
