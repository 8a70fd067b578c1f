# The engine is driven inside an editor tab (for its busy overlay) with the stand-ins
# of the canvas tests, and reads the program's texts and pattern from the built bundle.
target_include_directories(${LV_TEST_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/tests/editor/canvas)
target_sources(${LV_TEST_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/tests/editor/canvas/EditorTabDoubles.h)
add_dependencies(${LV_TEST_TARGET} lv_bundle)
