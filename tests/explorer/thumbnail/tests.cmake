# PNG fixtures get their chunk CRCs and compressed text from zlib.
find_package(ZLIB REQUIRED)
target_link_libraries(${LV_TEST_TARGET} PRIVATE ZLIB::ZLIB)
