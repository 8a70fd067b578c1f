# The adjustment panels are tested inside an editor tab with the stand-ins of the
# canvas tests, and read the program's texts from the built bundle.
target_include_directories(${LV_TEST_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/tests/editor/canvas)
target_sources(${LV_TEST_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/tests/editor/canvas/EditorTabDoubles.h)
add_dependencies(${LV_TEST_TARGET} lv_bundle)
