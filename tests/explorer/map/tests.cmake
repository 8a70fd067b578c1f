# The map dialogs and their page in the embedded web view.
find_package(Qt5 5.15 REQUIRED COMPONENTS WebEngineWidgets)
target_link_libraries(${LV_TEST_TARGET} PRIVATE lv_explorer_map Qt5::WebEngineWidgets)
# The web engine brings definitions of its own, so the shared precompiled header
# does not fit this folder.
set_target_properties(${LV_TEST_TARGET} PROPERTIES DISABLE_PRECOMPILE_HEADERS ON)
# The page comes from the resource bundle.
add_dependencies(${LV_TEST_TARGET} lv_bundle)
