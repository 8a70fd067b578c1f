# The stacking worker runs on OpenCV matrices (core) with its Laplacian filter and
# remapping (imgproc) and the homographies of its alignment (calib3d):
# libopencv-core-dev, libopencv-imgproc-dev, libopencv-calib3d-dev.
find_path(LV_OPENCV_INCLUDE_DIR opencv2/core.hpp PATH_SUFFIXES opencv4 REQUIRED)
find_library(LV_OPENCV_CORE_LIBRARY opencv_core REQUIRED)
find_library(LV_OPENCV_IMGPROC_LIBRARY opencv_imgproc REQUIRED)
find_library(LV_OPENCV_CALIB3D_LIBRARY opencv_calib3d REQUIRED)
target_include_directories(${LV_TARGET} SYSTEM PUBLIC ${LV_OPENCV_INCLUDE_DIR})
target_link_libraries(${LV_TARGET} PUBLIC ${LV_OPENCV_CALIB3D_LIBRARY} ${LV_OPENCV_IMGPROC_LIBRARY} ${LV_OPENCV_CORE_LIBRARY})
# The distance sums and the feature loops: -O3 and the float order as written.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/FilterImageStacksMatch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FilterImageStacksSurf.cpp PROPERTIES COMPILE_OPTIONS "-O3;-ffp-contract=off;-fno-trapping-math")
