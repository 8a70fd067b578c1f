# The start-screen benchmark reads the shipped tutorial folder and the bundle.
if(LV_BENCH_TARGET STREQUAL "bench_tutorial")
  add_dependencies(${LV_BENCH_TARGET} lv_bundle lv_intro)
endif()
# The explorer's start reads the bundle and watches the file model's signals.
if(LV_BENCH_TARGET STREQUAL "bench_explorerstart")
  add_dependencies(${LV_BENCH_TARGET} lv_bundle)
  target_link_libraries(${LV_BENCH_TARGET} PRIVATE Qt5::Test)
endif()
