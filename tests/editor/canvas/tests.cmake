# The editor tests read the program's texts and theme images from the built bundle.
add_dependencies(${LV_TEST_TARGET} lv_bundle)
