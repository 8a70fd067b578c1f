# Compressed SVG content is inflated with a bound before Qt's SVG loader sees it.
find_package(ZLIB REQUIRED)
target_link_libraries(${LV_TARGET} PRIVATE ZLIB::ZLIB)
