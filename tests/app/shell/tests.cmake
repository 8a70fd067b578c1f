# The shell's tests start the program and read the resource bundle.
add_dependencies(${LV_TEST_TARGET} lumivandrax lv_bundle)
# The local socket of the single-instance tests, without Qt Network's definition,
# which would keep this folder from the shared precompiled header.
find_package(Qt5 5.15 REQUIRED COMPONENTS Network)
target_link_libraries(${LV_TEST_TARGET} PRIVATE $<TARGET_FILE:Qt5::Network>)
target_include_directories(${LV_TEST_TARGET} PRIVATE $<TARGET_PROPERTY:Qt5::Network,INTERFACE_INCLUDE_DIRECTORIES>)
