# The embedded reader inflates compressed PNG text chunks with zlib.
find_package(ZLIB REQUIRED)
target_link_libraries(${LV_TARGET} PRIVATE ZLIB::ZLIB)
