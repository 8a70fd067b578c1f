# The shell's tests start the program and read the resource bundle.
add_dependencies(${LV_TEST_TARGET} lumivandrax lv_bundle)
# The local socket of the single-instance tests, without Qt Network's definition,
# which would keep this folder from the shared precompiled header.
find_package(Qt5 5.15 REQUIRED COMPONENTS Network)
target_link_libraries(${LV_TEST_TARGET} PRIVATE $<TARGET_FILE:Qt5::Network>)
target_include_directories(${LV_TEST_TARGET} SYSTEM PRIVATE $<TARGET_PROPERTY:Qt5::Network,INTERFACE_INCLUDE_DIRECTORIES>)

# The same pictures taken from an X server, as a user would see the window.
lv_add_xvfb_test(NAME ${rel}/screenshot_xvfb SCREEN 1600x1000 TIMEOUT 300
                 ENVIRONMENT LV_SOURCE_DIR=${CMAKE_SOURCE_DIR} LV_BINARY_DIR=${CMAKE_BINARY_DIR}
                 COMMAND $<TARGET_FILE:${LV_TEST_TARGET}> screenshot)
# The viewer tab in the main window, from an X server.
lv_add_xvfb_test(NAME ${rel}/viewershot_xvfb SCREEN 1600x1000 TIMEOUT 300
                 ENVIRONMENT LV_SOURCE_DIR=${CMAKE_SOURCE_DIR} LV_BINARY_DIR=${CMAKE_BINARY_DIR}
                 COMMAND $<TARGET_FILE:${LV_TEST_TARGET}> viewershot)

# The editor's information dialog comes from the viewer, as in the program.
target_link_libraries(${LV_TEST_TARGET} PRIVATE lv_viewer)
# The GPU rows of the preferences and the verifying dialog, from an X server.
lv_add_xvfb_test(NAME ${rel}/gputest_screenshot SCREEN 1600x1000 TIMEOUT 300
                 ENVIRONMENT LV_SOURCE_DIR=${CMAKE_SOURCE_DIR} LV_BINARY_DIR=${CMAKE_BINARY_DIR}
                 COMMAND $<TARGET_FILE:${LV_TEST_TARGET}> gputestshot)
