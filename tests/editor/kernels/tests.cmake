# The blur tests once more on the portable loops that AVX2 machines skip.
add_test(NAME editor/kernels/blurkernels_baseline COMMAND ${LV_TEST_TARGET} blurkernels)
set_tests_properties(editor/kernels/blurkernels_baseline PROPERTIES
  ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LANG=C.UTF-8;LC_ALL=C.UTF-8;LV_KERNEL_BASELINE=1;LV_SOURCE_DIR=${CMAKE_SOURCE_DIR};LV_BINARY_DIR=${CMAKE_BINARY_DIR}"
  TIMEOUT 300)

# The contact sheet of the noise-reduction kernels on a generated noisy photo, into
# build/artifacts/denoise-kernels.png.
add_executable(lv_denoise_sheet ${CMAKE_CURRENT_LIST_DIR}/sheet/lv_denoise_sheet.cpp)
target_include_directories(lv_denoise_sheet PRIVATE ${CMAKE_CURRENT_LIST_DIR} ${CMAKE_CURRENT_LIST_DIR}/sheet)
target_link_libraries(lv_denoise_sheet PRIVATE lv_editor)
add_test(NAME editor/kernels/denoise_sheet COMMAND lv_denoise_sheet ${CMAKE_BINARY_DIR}/artifacts)
set_tests_properties(editor/kernels/denoise_sheet PROPERTIES
  ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LANG=C.UTF-8;LC_ALL=C.UTF-8" TIMEOUT 300)

# The contact sheet of the artistic effect kernels, into
# build/artifacts/effect-kernels-2.png.
add_executable(lv_effect_sheet ${CMAKE_CURRENT_LIST_DIR}/sheet/lv_effect_sheet.cpp)
target_include_directories(lv_effect_sheet PRIVATE ${CMAKE_CURRENT_LIST_DIR} ${CMAKE_CURRENT_LIST_DIR}/sheet)
target_link_libraries(lv_effect_sheet PRIVATE lv_editor)
add_test(NAME editor/kernels/effect_sheet COMMAND lv_effect_sheet ${CMAKE_BINARY_DIR}/artifacts)
set_tests_properties(editor/kernels/effect_sheet PROPERTIES
  ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LANG=C.UTF-8;LC_ALL=C.UTF-8" TIMEOUT 300)
