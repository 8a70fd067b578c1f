# The shell's tests start the program and read the resource bundle.
add_dependencies(${LV_TEST_TARGET} lumivandrax lv_bundle)
# The local socket of the single-instance tests, without Qt Network's definition,
# which would keep this folder from the shared precompiled header.
find_package(Qt5 5.15 REQUIRED COMPONENTS Network)
target_link_libraries(${LV_TEST_TARGET} PRIVATE $<TARGET_FILE:Qt5::Network>)
target_include_directories(${LV_TEST_TARGET} PRIVATE $<TARGET_PROPERTY:Qt5::Network,INTERFACE_INCLUDE_DIRECTORIES>)

# The same pictures taken from an X server, as a user would see the window.
find_program(LV_XVFB_RUN xvfb-run)
if(LV_XVFB_RUN)
  add_test(NAME ${rel}/screenshot_xvfb
           COMMAND ${LV_XVFB_RUN} -a -s "-screen 0 1600x1000x24" $<TARGET_FILE:${LV_TEST_TARGET}> screenshot)
  set_tests_properties(${rel}/screenshot_xvfb PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=xcb;LANG=C.UTF-8;LC_ALL=C.UTF-8;LV_SOURCE_DIR=${CMAKE_SOURCE_DIR};LV_BINARY_DIR=${CMAKE_BINARY_DIR}"
    TIMEOUT 300
    # Two "xvfb-run -a" started at once can pick the same display number.
    RESOURCE_LOCK xvfb)
endif()
