find_package(Qt5 5.15 REQUIRED COMPONENTS WebEngineWidgets)
target_link_libraries(${LV_TEST_TARGET} PRIVATE lv_common_web Qt5::WebEngineWidgets)
# Pages for the web view, served through the resource system as the bundle's pages are.
qt5_add_resources(lv_web_test_pages ${CMAKE_CURRENT_LIST_DIR}/pages/pages.qrc)
target_sources(${LV_TEST_TARGET} PRIVATE ${lv_web_test_pages})
# The web engine brings definitions of its own, so the shared precompiled header
# does not fit this folder.
set_target_properties(${LV_TEST_TARGET} PROPERTIES DISABLE_PRECOMPILE_HEADERS ON)
