# Printing paints on Qt's printers (Qt Print Support over CUPS).
find_package(Qt5 5.15 REQUIRED COMPONENTS PrintSupport)
target_link_libraries(${LV_TARGET} PUBLIC Qt5::PrintSupport)
