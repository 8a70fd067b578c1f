# The area reduction of the reduced-copy cache is what users wait on after zooming
# out of a large photo: its loops are written for the vectoriser, which -O3 turns on.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/ScaledImageHolder.cpp PROPERTIES COMPILE_OPTIONS "-O3")
