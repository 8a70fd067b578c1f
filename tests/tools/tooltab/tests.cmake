# GIF fixtures are written through giflib.
find_library(LV_TEST_GIF_LIBRARY gif REQUIRED)
target_link_libraries(${LV_TEST_TARGET} PRIVATE ${LV_TEST_GIF_LIBRARY})
# The tab button and the quit of the main window.
target_link_libraries(${LV_TEST_TARGET} PRIVATE lv_app)
# The main window's texts and themes come from the resource bundle.
add_dependencies(${LV_TEST_TARGET} lv_bundle)
