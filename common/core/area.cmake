# Platform services: D-Bus (file manager), the interface sound, and GIO for the
# desktop picture. GIO is public so that tests can read back what was written; the
# Qt modules stay private, so that their definitions do not reach every consumer
# (and spoil its precompiled header).
find_package(Qt5 5.15 REQUIRED COMPONENTS DBus Multimedia)
find_package(PkgConfig REQUIRED)
pkg_check_modules(GIO REQUIRED IMPORTED_TARGET gio-2.0)
target_link_libraries(${LV_TARGET} PRIVATE Qt5::DBus Qt5::Multimedia)
target_link_libraries(${LV_TARGET} PUBLIC PkgConfig::GIO)
# pkg-config hands out "-pthread", which defines _REENTRANT and would keep every
# consumer from using its precompiled header; Qt links the thread library already.
set_target_properties(PkgConfig::GIO PROPERTIES INTERFACE_COMPILE_OPTIONS "")
