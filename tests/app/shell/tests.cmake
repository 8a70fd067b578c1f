# The shell's tests start the program and read the resource bundle.
add_dependencies(${LV_TEST_TARGET} lumivandrax lv_bundle)
# The local socket of the single-instance tests, without Qt Network's definition,
# which would keep this folder from the shared precompiled header.
find_package(Qt5 5.15 REQUIRED COMPONENTS Network)
target_link_libraries(${LV_TEST_TARGET} PRIVATE $<TARGET_FILE:Qt5::Network>)
target_include_directories(${LV_TEST_TARGET} SYSTEM PRIVATE $<TARGET_PROPERTY:Qt5::Network,INTERFACE_INCLUDE_DIRECTORIES>)

# A second start that cannot hand over its file, shown on an X server: the test
# reads the windows of the server.
find_package(PkgConfig REQUIRED)
pkg_check_modules(LV_TEST_XCB REQUIRED IMPORTED_TARGET xcb)
target_link_libraries(${LV_TEST_TARGET} PRIVATE PkgConfig::LV_TEST_XCB)
lv_add_xvfb_test(NAME ${rel}/appinstance_xvfb SCREEN 1280x800 TIMEOUT 120
                 ENVIRONMENT LV_SOURCE_DIR=${CMAKE_SOURCE_DIR} LV_BINARY_DIR=${CMAKE_BINARY_DIR}
                 COMMAND $<TARGET_FILE:${LV_TEST_TARGET}> appinstance aSecondStartThatCannotHandOverSaysSo)

# HEIC fixtures are written with libheif.
if(NOT TARGET PkgConfig::LV_HEIF)
  pkg_check_modules(LV_HEIF REQUIRED IMPORTED_TARGET GLOBAL libheif)
endif()
target_link_libraries(${LV_TEST_TARGET} PRIVATE PkgConfig::LV_HEIF)

# GIF fixtures are written through giflib.
find_library(LV_TEST_GIF_LIBRARY gif REQUIRED)
target_link_libraries(${LV_TEST_TARGET} PRIVATE ${LV_TEST_GIF_LIBRARY})

# The same pictures taken from an X server, as a user would see the window.
lv_add_xvfb_test(NAME ${rel}/screenshot_xvfb SCREEN 1600x1000 TIMEOUT 300
                 ENVIRONMENT LV_SOURCE_DIR=${CMAKE_SOURCE_DIR} LV_BINARY_DIR=${CMAKE_BINARY_DIR}
                 COMMAND $<TARGET_FILE:${LV_TEST_TARGET}> screenshot)
# The viewer tab in the main window, from an X server.
lv_add_xvfb_test(NAME ${rel}/viewershot_xvfb SCREEN 1600x1000 TIMEOUT 300
                 ENVIRONMENT LV_SOURCE_DIR=${CMAKE_SOURCE_DIR} LV_BINARY_DIR=${CMAKE_BINARY_DIR}
                 COMMAND $<TARGET_FILE:${LV_TEST_TARGET}> viewershot)

# A window saved larger than a 2560 x 1440 screen at scale 2 comes back inside it,
# from an X server.
lv_add_xvfb_test(NAME ${rel}/restoredgeometry_scale2 SCREEN 2560x1440 TIMEOUT 120
                 ENVIRONMENT QT_SCALE_FACTOR=2 LV_SOURCE_DIR=${CMAKE_SOURCE_DIR} LV_BINARY_DIR=${CMAKE_BINARY_DIR}
                 COMMAND $<TARGET_FILE:${LV_TEST_TARGET}> mainwindow restoredWindowStaysOnTheScreen)

# The turns and the metadata commands in the viewer are checked on photos made, and
# given their fields, by the image tests' fixtures.
target_sources(${LV_TEST_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/image/ImageFixture.cpp)
target_include_directories(${LV_TEST_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/image)
target_link_libraries(${LV_TEST_TARGET} PRIVATE PkgConfig::LV_JPEG PkgConfig::LV_LCMS2)

# The editor's information dialog comes from the viewer, as in the program.
target_link_libraries(${LV_TEST_TARGET} PRIVATE lv_viewer)
# The editor's copy and paste entries come from the sharing area, as in the program;
# the batch editor is one of the tabs the explorer is lent to.
target_link_libraries(${LV_TEST_TARGET} PRIVATE lv_share lv_batch)
# The Cutout tab in the program's main window, with the held stroke's close and quit.
target_link_libraries(${LV_TEST_TARGET} PRIVATE lv_tools)
# The GPU rows of the preferences and the verifying dialog, from an X server.
lv_add_xvfb_test(NAME ${rel}/gputest_screenshot SCREEN 1600x1000 TIMEOUT 300
                 ENVIRONMENT LV_SOURCE_DIR=${CMAKE_SOURCE_DIR} LV_BINARY_DIR=${CMAKE_BINARY_DIR}
                 COMMAND $<TARGET_FILE:${LV_TEST_TARGET}> gputestshot)

# The program's main window on every tab with panels, its photos of a camera's size,
# at the window sizes of a laptop screen and up, at scale 1 and 2, from an X server:
# every control whole inside its panel and the window, the information dialog over
# the window, the arrows of combo and spin boxes whole; into build/artifacts/.
add_executable(lv_panelfit_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_panelfit_shot.cpp
                                ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp)
target_include_directories(lv_panelfit_shot PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery
                                                    ${CMAKE_SOURCE_DIR}/tests/support)
target_link_libraries(lv_panelfit_shot PRIVATE lv_program Qt5::Test)
add_dependencies(lv_panelfit_shot lv_bundle)
lv_add_xvfb_test(NAME ${rel}/panelfit_scale1 SCREEN 1920x1080 TIMEOUT 400
                 COMMAND $<TARGET_FILE:lv_panelfit_shot> ${CMAKE_BINARY_DIR}/artifacts 1280x720 1920x1080)
lv_add_xvfb_test(NAME ${rel}/panelfit_scale2 SCREEN 3200x1800 TIMEOUT 400 ENVIRONMENT QT_SCALE_FACTOR=2
                 COMMAND $<TARGET_FILE:lv_panelfit_shot> ${CMAKE_BINARY_DIR}/artifacts 1280x720 1600x900)
