target_link_libraries(${LV_TEST_TARGET} PRIVATE PkgConfig::LV_JPEG PkgConfig::LV_LCMS2)
