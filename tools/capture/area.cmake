# The screen layer of the capture tools speaks to the X server through xcb: the
# window list through EWMH and window pictures through XComposite.
find_package(PkgConfig REQUIRED)
pkg_check_modules(LV_XCB_CAPTURE REQUIRED IMPORTED_TARGET xcb xcb-ewmh xcb-composite)
target_link_libraries(${LV_TARGET} PRIVATE PkgConfig::LV_XCB_CAPTURE)
