# The edit dialog's load runs its worker and the dialog itself (widgets, offscreen).
target_link_libraries(${LV_BENCH_TARGET} PRIVATE Qt5::Widgets)
