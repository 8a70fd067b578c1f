# Photos with metadata, camera raw files (a DNG written with libtiff) and images of
# chosen depth come from the image tests' fixtures.
target_sources(${LV_TEST_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/image/ImageFixture.cpp
                                         ${CMAKE_SOURCE_DIR}/tests/common/image/MediaFixture.cpp)
target_include_directories(${LV_TEST_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/image)
find_package(PkgConfig REQUIRED)
if(NOT TARGET PkgConfig::LV_TEST_TIFF)
  pkg_check_modules(LV_TEST_TIFF REQUIRED IMPORTED_TARGET GLOBAL libtiff-4)
endif()
target_link_libraries(${LV_TEST_TARGET} PRIVATE PkgConfig::LV_JPEG PkgConfig::LV_LCMS2 PkgConfig::LV_TEST_TIFF)

# The batch commands on a real display: a program that opens the viewer's context
# menu over a JPEG and runs the progress dialog over two photos and a video, and
# saves a screenshot of each per theme into build/artifacts/.
add_executable(lv_batchrun_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_batchrun_shot.cpp
                                ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp)
target_include_directories(lv_batchrun_shot PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery
                                                    ${CMAKE_SOURCE_DIR}/tests/support)
target_link_libraries(lv_batchrun_shot PRIVATE lv_batch Qt5::Test)
lv_add_xvfb_test(NAME batch/fileops/batchrun_screenshot SCREEN 1280x860 TIMEOUT 120
                 ENVIRONMENT XDG_CURRENT_DESKTOP=GNOME
                 COMMAND $<TARGET_FILE:lv_batchrun_shot> ${CMAKE_BINARY_DIR}/artifacts)

# The resize dialog over three photos, opened by the viewer's Resize command, per
# theme into build/artifacts/.
add_executable(lv_resizedialog_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_resizedialog_shot.cpp
                                    ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp)
target_include_directories(lv_resizedialog_shot PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery
                                                        ${CMAKE_SOURCE_DIR}/tests/support)
target_link_libraries(lv_resizedialog_shot PRIVATE lv_batch Qt5::Test)
lv_add_xvfb_test(NAME batch/fileops/resizedialog_screenshot SCREEN 1280x860 TIMEOUT 120
                 COMMAND $<TARGET_FILE:lv_resizedialog_shot> ${CMAKE_BINARY_DIR}/artifacts)

# The rename window is opened through the shell's tools menu.
target_link_libraries(${LV_TEST_TARGET} PRIVATE lv_app)

# The rename dialog with old and new names and one colliding name marked, per theme.
add_executable(lv_rename_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_rename_shot.cpp
                              ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp)
target_include_directories(lv_rename_shot PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery
                                                  ${CMAKE_SOURCE_DIR}/tests/support)
target_link_libraries(lv_rename_shot PRIVATE lv_batch Qt5::Test)
lv_add_xvfb_test(NAME batch/fileops/rename_screenshot SCREEN 1280x860 TIMEOUT 120
                 ENVIRONMENT XDG_CURRENT_DESKTOP=GNOME
                 COMMAND $<TARGET_FILE:lv_rename_shot> ${CMAKE_BINARY_DIR}/artifacts)

# The format and split dialogs opened by the viewer's commands, the split dialog with
# a photo and its grid, per theme into build/artifacts/.
add_executable(lv_formatsplit_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_formatsplit_shot.cpp
                                   ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp)
target_include_directories(lv_formatsplit_shot PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery
                                                       ${CMAKE_SOURCE_DIR}/tests/support)
target_link_libraries(lv_formatsplit_shot PRIVATE lv_batch Qt5::Test)
lv_add_xvfb_test(NAME batch/fileops/split_screenshot SCREEN 1280x860 TIMEOUT 120
                 COMMAND $<TARGET_FILE:lv_formatsplit_shot> ${CMAKE_BINARY_DIR}/artifacts)
