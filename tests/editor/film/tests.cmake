# The film tests run workers through their own controllers (the adjustment tests'
# harness), open the panel from the basic mode with the stand-ins of the mode tests,
# give the tabs the program's texts from the built bundle, and read
# curve fixtures from a resource folder of their own.
target_include_directories(${LV_TEST_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/tests/editor/adjust
                                                     ${CMAKE_SOURCE_DIR}/tests/editor/canvas
                                                     ${CMAKE_SOURCE_DIR}/tests/editor/tab)
add_dependencies(${LV_TEST_TARGET} lv_bundle)

# The film panel on its Film tab with every thumbnail rendered, over a photo in the
# editor tab on a real display, per theme, into build/artifacts/.
add_executable(lv_editor_film_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_editor_film_shot.cpp
                                   ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp)
target_include_directories(lv_editor_film_shot PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery
                                                       ${CMAKE_SOURCE_DIR}/tests/editor/shot)
target_link_libraries(lv_editor_film_shot PRIVATE lv_editor)
lv_add_xvfb_test(NAME editor/film/film_screenshot SCREEN 1280x860
                 COMMAND $<TARGET_FILE:lv_editor_film_shot> ${CMAKE_BINARY_DIR}/artifacts)

# The light panel on its light-leak tab with a leak chosen, likewise.
add_executable(lv_editor_light_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_editor_light_shot.cpp
                                    ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp)
target_include_directories(lv_editor_light_shot PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery
                                                        ${CMAKE_SOURCE_DIR}/tests/editor/shot)
target_link_libraries(lv_editor_light_shot PRIVATE lv_editor)
lv_add_xvfb_test(NAME editor/film/light_screenshot SCREEN 1280x860
                 COMMAND $<TARGET_FILE:lv_editor_light_shot> ${CMAKE_BINARY_DIR}/artifacts)

# The film panel on its Overlays tab with an overlay hovered, and on its Dirt &
# scratches tab with black dirt chosen, likewise.
add_executable(lv_editor_filmtabs_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_editor_filmtabs_shot.cpp
                                       ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp)
target_include_directories(lv_editor_filmtabs_shot PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery
                                                           ${CMAKE_SOURCE_DIR}/tests/editor/shot)
target_link_libraries(lv_editor_filmtabs_shot PRIVATE lv_editor)
lv_add_xvfb_test(NAME editor/film/filmtabs_screenshot SCREEN 1280x860
                 COMMAND $<TARGET_FILE:lv_editor_filmtabs_shot> ${CMAKE_BINARY_DIR}/artifacts)

# The paper tool and the overlay list tool opened by their ids over a photo in the
# editor tab on a real display, per theme, likewise.
add_executable(lv_editor_bytool_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_editor_bytool_shot.cpp
                                     ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp)
target_include_directories(lv_editor_bytool_shot PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery
                                                         ${CMAKE_SOURCE_DIR}/tests/editor/shot)
target_link_libraries(lv_editor_bytool_shot PRIVATE lv_editor Qt5::Test)
lv_add_xvfb_test(NAME editor/film/bytool_screenshot SCREEN 1280x860
                 COMMAND $<TARGET_FILE:lv_editor_bytool_shot> ${CMAKE_BINARY_DIR}/artifacts)

# The light panel on its lens-flare tab with a flare placed by its handles, likewise.
add_executable(lv_editor_lighttabs_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_editor_lighttabs_shot.cpp
                                        ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp)
target_include_directories(lv_editor_lighttabs_shot PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery
                                                            ${CMAKE_SOURCE_DIR}/tests/editor/shot)
target_link_libraries(lv_editor_lighttabs_shot PRIVATE lv_editor Qt5::Test)
lv_add_xvfb_test(NAME editor/film/lighttabs_screenshot SCREEN 1280x860
                 COMMAND $<TARGET_FILE:lv_editor_lighttabs_shot> ${CMAKE_BINARY_DIR}/artifacts)
# The same program on the bokeh tab with its shape popup open, then on the lights
# tab with its generated controls.
lv_add_xvfb_test(NAME editor/film/bokehtab_screenshot SCREEN 1280x860
                 COMMAND $<TARGET_FILE:lv_editor_lighttabs_shot> ${CMAKE_BINARY_DIR}/artifacts bokeh)
