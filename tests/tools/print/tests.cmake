# Printing tests write PDF files through Qt's printers and read them back with pdftoppm.
find_package(Qt5 5.15 REQUIRED COMPONENTS PrintSupport)
target_link_libraries(${LV_TEST_TARGET} PRIVATE Qt5::PrintSupport)
# Multi-frame GIF fixtures are written through giflib.
find_library(LV_TEST_GIF_LIBRARY gif REQUIRED)
target_link_libraries(${LV_TEST_TARGET} PRIVATE ${LV_TEST_GIF_LIBRARY})
