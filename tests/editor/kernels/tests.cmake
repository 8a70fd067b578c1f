# The blur tests once more on the portable loops that AVX2 machines skip.
add_test(NAME editor/kernels/blurkernels_baseline COMMAND ${LV_TEST_TARGET} blurkernels)
set_tests_properties(editor/kernels/blurkernels_baseline PROPERTIES
  ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LANG=C.UTF-8;LC_ALL=C.UTF-8;LV_KERNEL_BASELINE=1;LV_SOURCE_DIR=${CMAKE_SOURCE_DIR};LV_BINARY_DIR=${CMAKE_BINARY_DIR}"
  TIMEOUT 300)
