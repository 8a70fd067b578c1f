# The low-poly filter triangulates its points through Qhull's reentrant library.
find_library(LV_QHULL_R_LIBRARY qhull_r REQUIRED)
find_path(LV_QHULL_R_INCLUDE libqhull_r/libqhull_r.h REQUIRED)
target_link_libraries(${LV_TARGET} PRIVATE ${LV_QHULL_R_LIBRARY})
target_include_directories(${LV_TARGET} SYSTEM PRIVATE ${LV_QHULL_R_INCLUDE})
