# The tab button of the main window.
target_link_libraries(${LV_TEST_TARGET} PRIVATE lv_app)
add_dependencies(${LV_TEST_TARGET} lv_bundle)
