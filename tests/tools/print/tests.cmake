# Printing tests write PDF files through Qt's printers and read them back with pdftoppm.
find_package(Qt5 5.15 REQUIRED COMPONENTS PrintSupport)
target_link_libraries(${LV_TEST_TARGET} PRIVATE Qt5::PrintSupport)
# Multi-frame GIF fixtures are written through giflib.
find_library(LV_TEST_GIF_LIBRARY gif REQUIRED)
target_link_libraries(${LV_TEST_TARGET} PRIVATE ${LV_TEST_GIF_LIBRARY})

# The page layout on a canvas view, per theme, from an X server: seven photos on A4
# with captions, into build/artifacts/.
add_executable(lv_printlayout_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_printlayout_shot.cpp
                                   ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp)
target_include_directories(lv_printlayout_shot PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery
                                                       ${CMAKE_SOURCE_DIR}/tests/support)
target_link_libraries(lv_printlayout_shot PRIVATE lv_tools Qt5::Test)
add_dependencies(lv_printlayout_shot lv_bundle)
lv_add_xvfb_test(NAME tools/print/printlayout_screenshot SCREEN 1280x1024 TIMEOUT 120
                 COMMAND $<TARGET_FILE:lv_printlayout_shot> ${CMAKE_BINARY_DIR}/artifacts)
# The tab button of the main window and the sharing area's clipboard entry.
target_link_libraries(${LV_TEST_TARGET} PRIVATE lv_app lv_share lv_viewer)

# The Print tab in the main window, per theme, from an X server: seven photos in size
# mode with captions, one selected, at 200 % with the navigator, into build/artifacts/.
add_executable(lv_printtab_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_printtab_shot.cpp
                                ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp)
target_include_directories(lv_printtab_shot PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery
                                                    ${CMAKE_SOURCE_DIR}/tests/support)
target_link_libraries(lv_printtab_shot PRIVATE lv_app lv_tools lv_viewer Qt5::Test)
add_dependencies(lv_printtab_shot lv_bundle)
lv_add_xvfb_test(NAME tools/print/printtab_screenshot SCREEN 1600x1000 TIMEOUT 240
                 COMMAND $<TARGET_FILE:lv_printtab_shot> ${CMAKE_BINARY_DIR}/artifacts)
