# GIF fixtures are written through giflib.
find_library(LV_TEST_GIF_LIBRARY gif REQUIRED)
target_link_libraries(${LV_TEST_TARGET} PRIVATE ${LV_TEST_GIF_LIBRARY})
# Pictures are compared through the image tests' fixtures.
target_sources(${LV_TEST_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/image/ImageFixture.cpp)
target_include_directories(${LV_TEST_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/image)
target_link_libraries(${LV_TEST_TARGET} PRIVATE PkgConfig::LV_JPEG PkgConfig::LV_LCMS2)
# The tab button of the main window.
target_link_libraries(${LV_TEST_TARGET} PRIVATE lv_app)
# The save dialog's page view.
target_link_libraries(${LV_TEST_TARGET} PRIVATE lv_common_web)
# The program's style sheets for the column's fit.
target_link_libraries(${LV_TEST_TARGET} PRIVATE lv_test_gallery)
add_dependencies(${LV_TEST_TARGET} lv_bundle)

# The tab in the main window, per theme, from an X server: four frames, the
# preview half way through a fade, the cell menu over two selected frames, into
# build/artifacts/.
add_executable(lv_anigiftab_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_anigiftab_shot.cpp
                                 ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp)
target_include_directories(lv_anigiftab_shot PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery
                                                     ${CMAKE_SOURCE_DIR}/tests/support)
target_link_libraries(lv_anigiftab_shot PRIVATE lv_app lv_tools lv_viewer Qt5::Test)
add_dependencies(lv_anigiftab_shot lv_bundle)
lv_add_xvfb_test(NAME tools/anigif/anigif_screenshot SCREEN 1600x1000 TIMEOUT 240
                 COMMAND $<TARGET_FILE:lv_anigiftab_shot> ${CMAKE_BINARY_DIR}/artifacts)
# The save dialog of a window on the second of two X screens of different sizes.
lv_add_xvfb_test(NAME tools/anigif/savedialog_twoscreens_xvfb SCREEN 1600x1000,900x700 TIMEOUT 180
                 ENVIRONMENT LV_SOURCE_DIR=${CMAKE_SOURCE_DIR} LV_BINARY_DIR=${CMAKE_BINARY_DIR}
                 COMMAND $<TARGET_FILE:${LV_TEST_TARGET}> savedialog fitsTheScreenOfItsWindow)
# The preview page of the save dialog comes from the resource bundle.
add_dependencies(${LV_TEST_TARGET} lv_bundle)

# The tab with its side column and a caption, then the save dialog after
# rendering with the GIF in its page, per theme, from an X server, into
# build/artifacts/.
add_executable(lv_anigifsave_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_anigifsave_shot.cpp
                                  ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp)
target_include_directories(lv_anigifsave_shot PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery
                                                      ${CMAKE_SOURCE_DIR}/tests/support)
target_link_libraries(lv_anigifsave_shot PRIVATE lv_app lv_tools lv_viewer lv_common_web Qt5::Test)
add_dependencies(lv_anigifsave_shot lv_bundle)
lv_add_xvfb_test(NAME tools/anigif/anigifsave_screenshot SCREEN 1600x1000 TIMEOUT 300
                 COMMAND $<TARGET_FILE:lv_anigifsave_shot> ${CMAKE_BINARY_DIR}/artifacts)
# A frame dragged along the strip in the main window, through the X server's drag loop.
lv_add_xvfb_test(NAME tools/anigif/framedrag_xvfb SCREEN 1600x1000 TIMEOUT 120
                 ENVIRONMENT LV_SOURCE_DIR=${CMAKE_SOURCE_DIR} LV_BINARY_DIR=${CMAKE_BINARY_DIR}
                 COMMAND $<TARGET_FILE:${LV_TEST_TARGET}> anigifwidget framesReorderByDraggingInTheStrip)
