target_link_libraries(${LV_TEST_TARGET} PRIVATE lv_common lv_explorer)
