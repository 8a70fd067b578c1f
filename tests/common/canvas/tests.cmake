# The reduced-copy tests once more on the portable loops that AVX2 machines skip.
add_test(NAME common/canvas/scaledimage_baseline COMMAND ${LV_TEST_TARGET} scaledimage)
set_tests_properties(common/canvas/scaledimage_baseline PROPERTIES
  ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LANG=C.UTF-8;LC_ALL=C.UTF-8;LV_KERNEL_BASELINE=1;LV_SOURCE_DIR=${CMAKE_SOURCE_DIR};LV_BINARY_DIR=${CMAKE_BINARY_DIR}"
  TIMEOUT 300)
