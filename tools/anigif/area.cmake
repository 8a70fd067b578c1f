# giflib writes the animated GIF blocks and compresses the rows.
find_package(GIF 5 REQUIRED)
target_link_libraries(${LV_TARGET} PUBLIC GIF::GIF)
