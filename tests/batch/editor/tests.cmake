# The batch editor tab in the main window, per theme, from an X server: four photos
# in the strip and a 6000 x 4000 photo previewed at "longer" 1600, into
# build/artifacts/.
add_executable(lv_batchtab_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_batchtab_shot.cpp
                                ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp)
target_include_directories(lv_batchtab_shot PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery
                                                    ${CMAKE_SOURCE_DIR}/tests/support)
target_link_libraries(lv_batchtab_shot PRIVATE lv_app lv_batch Qt5::Test)
add_dependencies(lv_batchtab_shot lv_bundle)
lv_add_xvfb_test(NAME batch/editor/batchtab_screenshot SCREEN 1600x1000 TIMEOUT 240
                 COMMAND $<TARGET_FILE:lv_batchtab_shot> ${CMAKE_BINARY_DIR}/artifacts)

# The recipe panel's colour and filter groups over a previewed photo, per theme.
add_executable(lv_batchrecipe_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_batchrecipe_shot.cpp
                                   ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp)
target_include_directories(lv_batchrecipe_shot PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery
                                                       ${CMAKE_SOURCE_DIR}/tests/support)
target_link_libraries(lv_batchrecipe_shot PRIVATE lv_app lv_batch Qt5::Test)
add_dependencies(lv_batchrecipe_shot lv_bundle)
lv_add_xvfb_test(NAME batch/editor/batchrecipe_screenshot SCREEN 1600x1440 TIMEOUT 240
                 COMMAND $<TARGET_FILE:lv_batchrecipe_shot> ${CMAKE_BINARY_DIR}/artifacts)

# The save run's progress dialog asking about a taken file over the tab, per theme.
add_executable(lv_batchsave_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_batchsave_shot.cpp
                                 ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp)
target_include_directories(lv_batchsave_shot PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery
                                                     ${CMAKE_SOURCE_DIR}/tests/support)
target_link_libraries(lv_batchsave_shot PRIVATE lv_app lv_batch Qt5::Test)
add_dependencies(lv_batchsave_shot lv_bundle)
lv_add_xvfb_test(NAME batch/editor/batchsave_screenshot SCREEN 1600x1000 TIMEOUT 240
                 COMMAND $<TARGET_FILE:lv_batchsave_shot> ${CMAKE_BINARY_DIR}/artifacts)

# The insert group with a text and an image object over a previewed photo and the
# popup of object kinds open, per theme.
add_executable(lv_batchobjects_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_batchobjects_shot.cpp
                                    ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp)
target_include_directories(lv_batchobjects_shot PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery
                                                        ${CMAKE_SOURCE_DIR}/tests/support)
target_link_libraries(lv_batchobjects_shot PRIVATE lv_app lv_batch Qt5::Test)
add_dependencies(lv_batchobjects_shot lv_bundle)
lv_add_xvfb_test(NAME batch/editor/batchobjects_screenshot SCREEN 1600x1100 TIMEOUT 240
                 COMMAND $<TARGET_FILE:lv_batchobjects_shot> ${CMAKE_BINARY_DIR}/artifacts)

# Camera raw photos (a DNG written with libtiff) come from the image layer's tests.
find_package(PkgConfig REQUIRED)
if(NOT TARGET PkgConfig::LV_TEST_TIFF)
  pkg_check_modules(LV_TEST_TIFF REQUIRED IMPORTED_TARGET GLOBAL libtiff-4)
endif()
target_sources(${LV_TEST_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/image/MediaFixture.cpp)
target_include_directories(${LV_TEST_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/image)
target_link_libraries(${LV_TEST_TARGET} PRIVATE PkgConfig::LV_TEST_TIFF)

# The tab's own texts (its drop hint) come from the built bundle.
add_dependencies(${LV_TEST_TARGET} lv_bundle)
