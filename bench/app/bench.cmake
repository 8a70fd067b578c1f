# The start-screen benchmark reads the shipped tutorial folder and the bundle.
if(LV_BENCH_TARGET STREQUAL "bench_tutorial")
  add_dependencies(${LV_BENCH_TARGET} lv_bundle lv_intro)
endif()
