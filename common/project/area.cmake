# libzip backs the project container and the ZIP helpers of the image area; both
# are compiled into this one library, so the link is made once, here.
find_package(PkgConfig REQUIRED)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
target_link_libraries(${LV_TARGET} PUBLIC PkgConfig::LIBZIP)
