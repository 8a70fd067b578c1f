# The start screen's tests read the resource bundle and, for the shipped content,
# the tutorial folder of the build tree.
add_dependencies(${LV_TEST_TARGET} lv_bundle lv_intro)
# The stand-in module tabs of the shell's tests fill the tab row here too.
target_sources(${LV_TEST_TARGET} PRIVATE ${dir}/../shell/TestTabs.h)

# The start screen in the main window under an X server, as a user sees it.
lv_add_xvfb_test(NAME ${rel}/screenshot_xvfb SCREEN 1600x1000 TIMEOUT 300
                 ENVIRONMENT LV_SOURCE_DIR=${CMAKE_SOURCE_DIR} LV_BINARY_DIR=${CMAKE_BINARY_DIR}
                 COMMAND $<TARGET_FILE:${LV_TEST_TARGET}> introscreenshot)
