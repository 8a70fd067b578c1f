# The blur tests once more on the portable loops that AVX2 machines skip.
add_test(NAME editor/kernels/blurkernels_baseline COMMAND ${LV_TEST_TARGET} blurkernels)
set_tests_properties(editor/kernels/blurkernels_baseline PROPERTIES
  ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LANG=C.UTF-8;LC_ALL=C.UTF-8;LV_KERNEL_BASELINE=1;LV_SOURCE_DIR=${CMAKE_SOURCE_DIR};LV_BINARY_DIR=${CMAKE_BINARY_DIR}"
  TIMEOUT 300)

# lv_kernel_sheet(<program> <test>): a contact sheet program of the
# kernels (sheet/<program>.cpp) and its CTest entry, which writes the sheet into
# build/artifacts.
function(lv_kernel_sheet program test)
  add_executable(${program} ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/sheet/${program}.cpp)
  target_include_directories(${program} PRIVATE ${CMAKE_CURRENT_FUNCTION_LIST_DIR}
                                                ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/sheet)
  target_link_libraries(${program} PRIVATE lv_editor)
  add_test(NAME editor/kernels/${test} COMMAND ${program} ${CMAKE_BINARY_DIR}/artifacts)
  set_tests_properties(editor/kernels/${test} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LANG=C.UTF-8;LC_ALL=C.UTF-8" TIMEOUT 300)
endfunction()

# The noise-reduction kernels on a generated noisy photo: denoise-kernels.png.
lv_kernel_sheet(lv_denoise_sheet denoise_sheet)
# The artistic effect kernels on the generated photo: effect-kernels-2.png.
lv_kernel_sheet(lv_effect_sheet effect_sheet)
# The colour-space, lens, resampling, light, paint-bucket and tiled highlight-and-
# shadow kernels on the generated photo: effect-kernels-1.png.
lv_kernel_sheet(lv_effect_sheet_1 effect_sheet_1)
# The exemplar source map and a patch-match fill of a hole in the generated
# photo over three levels: inpaint-kernels.png.
lv_kernel_sheet(lv_inpaint_sheet inpaint_sheet)

# The cosine-transform test prepares FFTW plans of its own (libfftw3-dev).
find_library(LV_FFTW3F_LIBRARY fftw3f REQUIRED)
target_link_libraries(${LV_TEST_TARGET} PRIVATE ${LV_FFTW3F_LIBRARY})

# The exposure-fusion and image-stacking kernel tests build OpenCV matrices and
# compare with OpenCV's own pyramids (libopencv-core-dev, libopencv-imgproc-dev).
find_path(LV_OPENCV_INCLUDE_DIR opencv2/core.hpp PATH_SUFFIXES opencv4 REQUIRED)
find_library(LV_OPENCV_CORE_LIBRARY opencv_core REQUIRED)
find_library(LV_OPENCV_IMGPROC_LIBRARY opencv_imgproc REQUIRED)
target_include_directories(${LV_TEST_TARGET} SYSTEM PRIVATE ${LV_OPENCV_INCLUDE_DIR})
target_link_libraries(${LV_TEST_TARGET} PRIVATE ${LV_OPENCV_IMGPROC_LIBRARY} ${LV_OPENCV_CORE_LIBRARY})
