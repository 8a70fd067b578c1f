# The bundle's templates as chooser thumbnails and one rendered collage, from an X
# server, into build/artifacts/.
add_executable(lv_collagesheet_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_collagesheet_shot.cpp)
target_link_libraries(lv_collagesheet_shot PRIVATE lv_tools Qt5::Gui)
add_dependencies(lv_collagesheet_shot lv_bundle)
lv_add_xvfb_test(NAME tools/collage/templates_sheet SCREEN 1280x1024 TIMEOUT 120
                 COMMAND $<TARGET_FILE:lv_collagesheet_shot> ${CMAKE_BINARY_DIR}/artifacts)
# The tab button of the main window.
target_link_libraries(${LV_TEST_TARGET} PRIVATE lv_app)
