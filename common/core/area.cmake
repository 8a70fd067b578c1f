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

# The scrambling key of the resource bundle: one cache setting, one generated header,
# read by the program and by the tool that writes "resource.rsc".
set(LV_RESOURCE_KEY "LumivandraX resource bundle v2.9: obfuscation only." CACHE STRING
    "Key text that scrambles the resource bundle (printable ASCII, no quotes or backslashes)")
string(FIND "${LV_RESOURCE_KEY}" "\"" lv_quote)
string(FIND "${LV_RESOURCE_KEY}" "\\" lv_backslash)
if(NOT LV_RESOURCE_KEY MATCHES "^[ -~]+$" OR NOT lv_quote EQUAL -1 OR NOT lv_backslash EQUAL -1)
  message(FATAL_ERROR "LV_RESOURCE_KEY must be non-empty printable ASCII without quotes or backslashes")
endif()
set(LV_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated CACHE INTERNAL "")
configure_file(${CMAKE_CURRENT_LIST_DIR}/LvResourceKey.h.in ${LV_GENERATED_DIR}/LvResourceKey.h @ONLY)
target_include_directories(${LV_TARGET} PUBLIC ${LV_GENERATED_DIR})
