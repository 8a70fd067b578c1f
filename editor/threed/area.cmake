# OBJ meshes are parsed by Debian's tinyobjloader (libtinyobjloader-dev).
find_package(tinyobjloader REQUIRED)
target_link_libraries(${LV_TARGET} PRIVATE tinyobjloader::tinyobjloader)
