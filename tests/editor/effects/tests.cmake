# The effect panels are tested inside an editor tab with the stand-ins of the
# tab tests, and read the program's texts from the built bundle.
target_include_directories(${LV_TEST_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/tests/editor/canvas
                                                     ${CMAKE_SOURCE_DIR}/tests/editor/tab)
target_sources(${LV_TEST_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/tests/editor/tab/EditorTabDoubles.h)
add_dependencies(${LV_TEST_TARGET} lv_bundle)

# The catalogue's effect group open, and the newsprint tool beside its preview, in
# the editor tab on a real display, per theme, into build/artifacts/.
add_executable(lv_editor_sliders_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_editor_sliders_shot.cpp
                                      ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp)
target_include_directories(lv_editor_sliders_shot PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery ${CMAKE_SOURCE_DIR}/tests/editor/shot)
target_link_libraries(lv_editor_sliders_shot PRIVATE lv_editor)
lv_add_xvfb_test(NAME editor/effects/sliders_screenshot SCREEN 1280x860
                 COMMAND $<TARGET_FILE:lv_editor_sliders_shot> ${CMAKE_BINARY_DIR}/artifacts)

# The wave tool with its centre picker beside the previewed photo in the editor
# tab on a real display, per theme, into build/artifacts/.
add_executable(lv_editor_effects_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_editor_effects_shot.cpp
                                      ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp)
target_include_directories(lv_editor_effects_shot PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery ${CMAKE_SOURCE_DIR}/tests/editor/shot)
target_link_libraries(lv_editor_effects_shot PRIVATE lv_editor)
lv_add_xvfb_test(NAME editor/effects/effects_screenshot SCREEN 1280x860
                 COMMAND $<TARGET_FILE:lv_editor_effects_shot> ${CMAKE_BINARY_DIR}/artifacts)

# The tilt-shift tool with a reflected focus band being turned (its angle label
# shown) over the previewed photo in the editor tab on a real display, per theme,
# into build/artifacts/.
add_executable(lv_editor_miniature_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_editor_miniature_shot.cpp
                                        ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp)
target_include_directories(lv_editor_miniature_shot PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery ${CMAKE_SOURCE_DIR}/tests/editor/shot)
target_link_libraries(lv_editor_miniature_shot PRIVATE lv_editor Qt5::Test)
lv_add_xvfb_test(NAME editor/effects/miniature_screenshot SCREEN 1280x860
                 COMMAND $<TARGET_FILE:lv_editor_miniature_shot> ${CMAKE_BINARY_DIR}/artifacts)

# The threshold tool at its fixed level with its "more" part open over the
# previewed photo in the editor tab on a real display, per theme, into
# build/artifacts/.
add_executable(lv_editor_toneeffects_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_editor_toneeffects_shot.cpp
                                          ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp)
target_include_directories(lv_editor_toneeffects_shot PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery ${CMAKE_SOURCE_DIR}/tests/editor/shot)
target_link_libraries(lv_editor_toneeffects_shot PRIVATE lv_editor)
lv_add_xvfb_test(NAME editor/effects/toneeffects_screenshot SCREEN 1280x860
                 COMMAND $<TARGET_FILE:lv_editor_toneeffects_shot> ${CMAKE_BINARY_DIR}/artifacts)

# The stipple tool at mid detail in colour beside the photo redrawn as dots in the
# editor tab on a real display, per theme, into build/artifacts/.
add_executable(lv_editor_stipple_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_editor_stipple_shot.cpp
                                      ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp)
target_include_directories(lv_editor_stipple_shot PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery ${CMAKE_SOURCE_DIR}/tests/editor/shot)
target_link_libraries(lv_editor_stipple_shot PRIVATE lv_editor)
lv_add_xvfb_test(NAME editor/effects/stipple_screenshot SCREEN 1280x860
                 COMMAND $<TARGET_FILE:lv_editor_stipple_shot> ${CMAKE_BINARY_DIR}/artifacts)

# The margin tool with an outside margin and rounded corners, and the border line
# tool with a dashed line, each beside its preview in the editor tab on a real
# display, per theme, into build/artifacts/.
add_executable(lv_editor_frame_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_editor_frame_shot.cpp
                                    ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp)
target_include_directories(lv_editor_frame_shot PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery ${CMAKE_SOURCE_DIR}/tests/editor/shot)
target_link_libraries(lv_editor_frame_shot PRIVATE lv_editor)
lv_add_xvfb_test(NAME editor/effects/frame_screenshot SCREEN 1280x860
                 COMMAND $<TARGET_FILE:lv_editor_frame_shot> ${CMAKE_BINARY_DIR}/artifacts)

# The bokeh tool with the star aperture over a night street of small lights in the
# editor tab on a real display, per theme, into build/artifacts/.
add_executable(lv_editor_bokeh_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_editor_bokeh_shot.cpp
                                    ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp)
target_include_directories(lv_editor_bokeh_shot PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery ${CMAKE_SOURCE_DIR}/tests/editor/shot)
target_link_libraries(lv_editor_bokeh_shot PRIVATE lv_editor)
lv_add_xvfb_test(NAME editor/effects/bokeh_screenshot SCREEN 1280x860
                 COMMAND $<TARGET_FILE:lv_editor_bokeh_shot> ${CMAKE_BINARY_DIR}/artifacts)

# The chroma key tool after a pick of a green backdrop and the colour replacement
# tool after a pick of red, in the editor tab on a real display, per theme, into
# build/artifacts/.
add_executable(lv_editor_chromakey_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_editor_chromakey_shot.cpp
                                        ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp)
target_include_directories(lv_editor_chromakey_shot PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery ${CMAKE_SOURCE_DIR}/tests/editor/shot)
target_link_libraries(lv_editor_chromakey_shot PRIVATE lv_editor Qt5::Test)
lv_add_xvfb_test(NAME editor/effects/chromakey_screenshot SCREEN 1280x860
                 COMMAND $<TARGET_FILE:lv_editor_chromakey_shot> ${CMAKE_BINARY_DIR}/artifacts)

# The stained-glass tool, and the mosaic tool on pattern #2, each beside its
# preview in the editor tab on a real display, per theme, into build/artifacts/.
add_executable(lv_editor_artistic_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_editor_artistic_shot.cpp
                                       ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp)
target_include_directories(lv_editor_artistic_shot PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery ${CMAKE_SOURCE_DIR}/tests/editor/shot)
target_link_libraries(lv_editor_artistic_shot PRIVATE lv_editor)
lv_add_xvfb_test(NAME editor/effects/artistic_screenshot SCREEN 1280x860
                 COMMAND $<TARGET_FILE:lv_editor_artistic_shot> ${CMAKE_BINARY_DIR}/artifacts)

# The type mask tool with a two-line bold text, a pattern fill and a drop shadow
# over the photo in the editor tab on a real display, per theme, into
# build/artifacts/.
add_executable(lv_editor_typemask_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_editor_typemask_shot.cpp
                                       ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp)
target_include_directories(lv_editor_typemask_shot PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery ${CMAKE_SOURCE_DIR}/tests/editor/shot)
target_link_libraries(lv_editor_typemask_shot PRIVATE lv_editor)
lv_add_xvfb_test(NAME editor/effects/typemask_screenshot SCREEN 1280x860
                 COMMAND $<TARGET_FILE:lv_editor_typemask_shot> ${CMAKE_BINARY_DIR}/artifacts)

# The scan enhancement tool beside a cleaned photographed page in the editor tab on
# a real display, per theme, into build/artifacts/.
add_executable(lv_editor_scan_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_editor_scan_shot.cpp
                                   ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp)
target_include_directories(lv_editor_scan_shot PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery ${CMAKE_SOURCE_DIR}/tests/editor/shot)
target_link_libraries(lv_editor_scan_shot PRIVATE lv_editor)
lv_add_xvfb_test(NAME editor/effects/scan_screenshot SCREEN 1280x860
                 COMMAND $<TARGET_FILE:lv_editor_scan_shot> ${CMAKE_BINARY_DIR}/artifacts)

# The batch editor's curves panel with an S-curve and its histograms over a photo
# on a real display, per theme, into build/artifacts/.
add_executable(lv_editor_curvepanel_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_editor_curvepanel_shot.cpp
                                           ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp)
target_include_directories(lv_editor_curvepanel_shot PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery)
target_link_libraries(lv_editor_curvepanel_shot PRIVATE lv_editor)
lv_add_xvfb_test(NAME editor/effects/curves_screenshot SCREEN 1280x860
                 COMMAND $<TARGET_FILE:lv_editor_curvepanel_shot> ${CMAKE_BINARY_DIR}/artifacts)

# The bilateral tool with its preset menu open over the smoothed preview of a
# noisy photo in the editor tab on a real display, per theme, into
# build/artifacts/.
add_executable(lv_editor_bilateral_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_editor_bilateral_shot.cpp
                                        ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp)
target_include_directories(lv_editor_bilateral_shot PRIVATE ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery ${CMAKE_SOURCE_DIR}/tests/editor/shot)
target_link_libraries(lv_editor_bilateral_shot PRIVATE lv_editor Qt5::Test)
lv_add_xvfb_test(NAME editor/effects/bilateral_screenshot SCREEN 1280x860
                 COMMAND $<TARGET_FILE:lv_editor_bilateral_shot> ${CMAKE_BINARY_DIR}/artifacts)
