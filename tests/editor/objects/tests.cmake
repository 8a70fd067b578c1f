# The image content tests make compressed documents with zlib.
find_package(ZLIB REQUIRED)
target_link_libraries(${LV_TEST_TARGET} PRIVATE ZLIB::ZLIB)

# The symbol picker over the editor tab beside text outlines bent by three warp
# styles, on a real display per theme, into build/artifacts/.
add_executable(lv_editor_symbols_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_editor_symbols_shot.cpp
                                      ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp)
target_include_directories(lv_editor_symbols_shot PRIVATE ${CMAKE_SOURCE_DIR}/tests/editor/shot)
target_link_libraries(lv_editor_symbols_shot PRIVATE lv_editor)
add_dependencies(lv_editor_symbols_shot lv_bundle)
lv_add_xvfb_test(NAME editor/objects/symbols_screenshot SCREEN 1280x860
                 COMMAND $<TARGET_FILE:lv_editor_symbols_shot> ${CMAKE_BINARY_DIR}/artifacts)

# Objects of the test kind with shadows, mirroring and a perspective quad on the
# editor's photo, on a real display per theme, into build/artifacts/.
add_executable(lv_editor_objectbase_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_editor_objectbase_shot.cpp
                                         ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp)
target_include_directories(lv_editor_objectbase_shot PRIVATE ${CMAKE_SOURCE_DIR}/tests/editor/shot
                                                             ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(lv_editor_objectbase_shot PRIVATE lv_editor)
add_dependencies(lv_editor_objectbase_shot lv_bundle)
lv_add_xvfb_test(NAME editor/objects/objectbase_screenshot SCREEN 1280x860
                 COMMAND $<TARGET_FILE:lv_editor_objectbase_shot> ${CMAKE_BINARY_DIR}/artifacts)

# The object layer of the editor's photo with one object selected, then three, on a
# real display per theme, into build/artifacts/.
add_executable(lv_editor_objectlayer_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_editor_objectlayer_shot.cpp
                                          ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp)
target_include_directories(lv_editor_objectlayer_shot PRIVATE ${CMAKE_SOURCE_DIR}/tests/editor/shot
                                                              ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(lv_editor_objectlayer_shot PRIVATE lv_editor)
add_dependencies(lv_editor_objectlayer_shot lv_bundle)
lv_add_xvfb_test(NAME editor/objects/objectlayer_screenshot SCREEN 1280x860
                 COMMAND $<TARGET_FILE:lv_editor_objectlayer_shot> ${CMAKE_BINARY_DIR}/artifacts)

# Object fills (duo, mono, poly at three angles) and vector figures, plain and
# compound, fitted to wide and narrow rectangles, on a real display per theme, into
# build/artifacts/. The figures are compiled into the program.
qt5_add_resources(lv_gradientshapes_figures ${CMAKE_CURRENT_LIST_DIR}/shot/figures/figures.qrc)
add_executable(lv_editor_gradientshapes_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_editor_gradientshapes_shot.cpp
                                             ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp
                                             ${lv_gradientshapes_figures})
target_link_libraries(lv_editor_gradientshapes_shot PRIVATE lv_editor)
add_dependencies(lv_editor_gradientshapes_shot lv_bundle)
lv_add_xvfb_test(NAME editor/objects/gradientshapes_screenshot SCREEN 1280x860
                 COMMAND $<TARGET_FILE:lv_editor_gradientshapes_shot> ${CMAKE_BINARY_DIR}/artifacts)

# The alignment lines of a moved object, the size markers of a squared one and two
# magnifiers loaded from a project on the editor's photo, on a real display per
# theme, into build/artifacts/.
add_executable(lv_editor_guides_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_editor_guides_shot.cpp
                                     ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp)
target_include_directories(lv_editor_guides_shot PRIVATE ${CMAKE_SOURCE_DIR}/tests/editor/shot
                                                         ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(lv_editor_guides_shot PRIVATE lv_editor)
add_dependencies(lv_editor_guides_shot lv_bundle)
lv_add_xvfb_test(NAME editor/objects/guides_screenshot SCREEN 1280x860
                 COMMAND $<TARGET_FILE:lv_editor_guides_shot> ${CMAKE_BINARY_DIR}/artifacts)

# Text objects with outline, gradient, shadows, bars and a metadata tag on the
# editor's photo with one selected, then the saved-template popup with its preview,
# on a real display per theme, into build/artifacts/.
add_executable(lv_editor_textobject_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_editor_textobject_shot.cpp
                                         ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp)
target_include_directories(lv_editor_textobject_shot PRIVATE ${CMAKE_SOURCE_DIR}/tests/editor/shot)
target_link_libraries(lv_editor_textobject_shot PRIVATE lv_editor)
add_dependencies(lv_editor_textobject_shot lv_bundle)
lv_add_xvfb_test(NAME editor/objects/textobject_screenshot SCREEN 1280x860
                 COMMAND $<TARGET_FILE:lv_editor_textobject_shot> ${CMAKE_BINARY_DIR}/artifacts)

# The smart-object pictures once more on an X server, where the mesh renderer gets
# an OpenGL context (offscreen it has none).
lv_add_xvfb_test(NAME editor/objects/smartrender_gl SCREEN 1280x860
                 ENVIRONMENT LV_SOURCE_DIR=${CMAKE_SOURCE_DIR} LV_BINARY_DIR=${CMAKE_BINARY_DIR}
                 COMMAND $<TARGET_FILE:${LV_TEST_TARGET}> smartrender)

# The smart-object list over the editor tab beside a teapot, a globe and a rainbow
# rendered by their engines, on a real display per theme, into build/artifacts/.
add_executable(lv_editor_smartlist_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_editor_smartlist_shot.cpp
                                        ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp)
target_include_directories(lv_editor_smartlist_shot PRIVATE ${CMAKE_SOURCE_DIR}/tests/editor/shot)
target_link_libraries(lv_editor_smartlist_shot PRIVATE lv_editor)
add_dependencies(lv_editor_smartlist_shot lv_bundle)
lv_add_xvfb_test(NAME editor/objects/smartlist_screenshot SCREEN 1280x860
                 COMMAND $<TARGET_FILE:lv_editor_smartlist_shot> ${CMAKE_BINARY_DIR}/artifacts)

# The style groups of the object pages with the gradient group on a duo fill, its
# tone-curve grid open, then its favourites, on a real display per theme, into
# build/artifacts/.
add_executable(lv_editor_paramframe_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_editor_paramframe_shot.cpp
                                         ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp)
target_link_libraries(lv_editor_paramframe_shot PRIVATE lv_editor)
add_dependencies(lv_editor_paramframe_shot lv_bundle)
lv_add_xvfb_test(NAME editor/objects/paramframe_screenshot SCREEN 1280x860
                 COMMAND $<TARGET_FILE:lv_editor_paramframe_shot> ${CMAKE_BINARY_DIR}/artifacts)

# Shape objects of every type with outlines and shadows, arrows with several heads
# and a bent line selected with its inner handles on the editor's photo, on a real
# display per theme, into build/artifacts/. The fills gallery's figures are compiled
# into the program.
add_executable(lv_editor_shapeobject_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_editor_shapeobject_shot.cpp
                                          ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp
                                          ${lv_gradientshapes_figures})
target_include_directories(lv_editor_shapeobject_shot PRIVATE ${CMAKE_SOURCE_DIR}/tests/editor/shot)
target_link_libraries(lv_editor_shapeobject_shot PRIVATE lv_editor)
add_dependencies(lv_editor_shapeobject_shot lv_bundle)
lv_add_xvfb_test(NAME editor/objects/shapeobject_screenshot SCREEN 1280x860
                 COMMAND $<TARGET_FILE:lv_editor_shapeobject_shot> ${CMAKE_BINARY_DIR}/artifacts)

# Image objects on the editor's photo (a rounded picture with a drop shadow, a
# picture masked by a shape and filled with a gradient, a sticker compiled into the
# program) and the sticker at 400 %, on a real display per theme, into
# build/artifacts/.
qt5_add_resources(lv_imageobject_stickers ${CMAKE_CURRENT_LIST_DIR}/shot/stickers/stickers.qrc)
add_executable(lv_editor_imageobject_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_editor_imageobject_shot.cpp
                                          ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp
                                          ${lv_imageobject_stickers})
target_include_directories(lv_editor_imageobject_shot PRIVATE ${CMAKE_SOURCE_DIR}/tests/editor/shot)
target_link_libraries(lv_editor_imageobject_shot PRIVATE lv_editor)
add_dependencies(lv_editor_imageobject_shot lv_bundle)
lv_add_xvfb_test(NAME editor/objects/imageobject_screenshot SCREEN 1280x860
                 COMMAND $<TARGET_FILE:lv_editor_imageobject_shot> ${CMAKE_BINARY_DIR}/artifacts)

# The object mode's text inserted by its button and restyled on the docked object
# dialog with the gradient group open, then the merge question, on a real display
# per theme, into build/artifacts/.
add_executable(lv_editor_objectdialog_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_editor_objectdialog_shot.cpp
                                           ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp)
target_include_directories(lv_editor_objectdialog_shot PRIVATE ${CMAKE_SOURCE_DIR}/tests/editor/shot)
target_link_libraries(lv_editor_objectdialog_shot PRIVATE lv_editor)
add_dependencies(lv_editor_objectdialog_shot lv_bundle)
lv_add_xvfb_test(NAME editor/objects/objectdialog_screenshot SCREEN 1280x860
                 COMMAND $<TARGET_FILE:lv_editor_objectdialog_shot> ${CMAKE_BINARY_DIR}/artifacts)

# The object mode's magnifier inserted by its button with its source point moved,
# beside its page, then a text object's menu, on a real display per theme, into
# build/artifacts/.
add_executable(lv_editor_magnifier_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_editor_magnifier_shot.cpp
                                        ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp)
target_include_directories(lv_editor_magnifier_shot PRIVATE ${CMAKE_SOURCE_DIR}/tests/editor/shot)
target_link_libraries(lv_editor_magnifier_shot PRIVATE lv_editor)
add_dependencies(lv_editor_magnifier_shot lv_bundle)
lv_add_xvfb_test(NAME editor/objects/magnifier_screenshot SCREEN 1280x860
                 COMMAND $<TARGET_FILE:lv_editor_magnifier_shot> ${CMAKE_BINARY_DIR}/artifacts)

# A photo inserted into the object mode, clipped round with a drop shadow on the
# image page, then the sticker picker on a category, on a real display per theme,
# into build/artifacts/.
add_executable(lv_editor_images_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_editor_images_shot.cpp
                                     ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp)
target_include_directories(lv_editor_images_shot PRIVATE ${CMAKE_SOURCE_DIR}/tests/editor/shot)
target_link_libraries(lv_editor_images_shot PRIVATE lv_editor)
add_dependencies(lv_editor_images_shot lv_bundle)
lv_add_xvfb_test(NAME editor/objects/images_screenshot SCREEN 1280x860
                 COMMAND $<TARGET_FILE:lv_editor_images_shot> ${CMAKE_BINARY_DIR}/artifacts)

# A mosaic filter object cut to an ellipse with a drop shadow over the editor's
# photo, with the object dialog's filter page, on a real display per theme, into
# build/artifacts/.
add_executable(lv_editor_filterobject_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_editor_filterobject_shot.cpp
                                           ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp)
target_include_directories(lv_editor_filterobject_shot PRIVATE ${CMAKE_SOURCE_DIR}/tests/editor/shot)
target_link_libraries(lv_editor_filterobject_shot PRIVATE lv_editor)
add_dependencies(lv_editor_filterobject_shot lv_bundle)
lv_add_xvfb_test(NAME editor/objects/filterobject_screenshot SCREEN 1280x860
                 COMMAND $<TARGET_FILE:lv_editor_filterobject_shot> ${CMAKE_BINARY_DIR}/artifacts)

# The object mode drawing a filled rounded rectangle and an outlined arrow with the
# shape page showing the rectangle, then the figure picker open on a category, on a
# real display per theme, into build/artifacts/.
add_executable(lv_editor_shapes_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_editor_shapes_shot.cpp
                                     ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp)
target_include_directories(lv_editor_shapes_shot PRIVATE ${CMAKE_SOURCE_DIR}/tests/editor/shot)
target_link_libraries(lv_editor_shapes_shot PRIVATE lv_editor)
add_dependencies(lv_editor_shapes_shot lv_bundle)
lv_add_xvfb_test(NAME editor/objects/shapes_screenshot SCREEN 1280x860
                 COMMAND $<TARGET_FILE:lv_editor_shapes_shot> ${CMAKE_BINARY_DIR}/artifacts)

# A smart teapot picked from the list in the object mode (developer testing mode),
# turned and shadowed, beside its page with the generated controls, on a real
# display per theme, into build/artifacts/.
add_executable(lv_editor_smartobject_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_editor_smartobject_shot.cpp
                                          ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp)
target_include_directories(lv_editor_smartobject_shot PRIVATE ${CMAKE_SOURCE_DIR}/tests/editor/shot)
target_link_libraries(lv_editor_smartobject_shot PRIVATE lv_editor)
add_dependencies(lv_editor_smartobject_shot lv_bundle)
lv_add_xvfb_test(NAME editor/objects/smartobject_screenshot SCREEN 1280x860
                 COMMAND $<TARGET_FILE:lv_editor_smartobject_shot> ${CMAKE_BINARY_DIR}/artifacts)

# The object mode with its layer panel listing a text, an SVG image and a hidden
# shape, then the distortion dialog on the text with a warp style, on a real display
# per theme, into build/artifacts/.
add_executable(lv_editor_layers_shot ${CMAKE_CURRENT_LIST_DIR}/shot/lv_editor_layers_shot.cpp
                                     ${CMAKE_SOURCE_DIR}/tests/common/widgets/gallery/WidgetGallery.cpp)
target_include_directories(lv_editor_layers_shot PRIVATE ${CMAKE_SOURCE_DIR}/tests/editor/shot)
target_link_libraries(lv_editor_layers_shot PRIVATE lv_editor)
add_dependencies(lv_editor_layers_shot lv_bundle)
lv_add_xvfb_test(NAME editor/objects/layers_screenshot SCREEN 1280x860
                 COMMAND $<TARGET_FILE:lv_editor_layers_shot> ${CMAKE_BINARY_DIR}/artifacts)
