# The web engine: only the users of the embedded web view link it.
find_package(Qt5 5.15 REQUIRED COMPONENTS WebEngineWidgets Network)
target_link_libraries(${LV_TARGET} PUBLIC lv_common PRIVATE Qt5::WebEngineWidgets Qt5::Network)
