# Localised font family names come from fontconfig.
find_package(PkgConfig REQUIRED)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
target_link_libraries(${LV_TARGET} PRIVATE PkgConfig::FONTCONFIG)
