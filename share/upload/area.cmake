# The uploaders talk HTTPS through Qt's network module and keep their sign-ins in
# the Secret Service through libsecret. All stay private to the library.
find_package(Qt5 5.15 REQUIRED COMPONENTS Network)
find_package(PkgConfig REQUIRED)
pkg_check_modules(LIBSECRET REQUIRED IMPORTED_TARGET libsecret-1)
target_link_libraries(${LV_TARGET} PRIVATE Qt5::Network PkgConfig::LIBSECRET lv_common_web)
# pkg-config hands out "-pthread" (see common/core/area.cmake).
set_target_properties(PkgConfig::LIBSECRET PROPERTIES INTERFACE_COMPILE_OPTIONS "")
