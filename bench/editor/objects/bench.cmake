# The benchmarks of this folder: one program, benchset_editor_objects, of which
# build/bench/bench_<name> runs one entry. To add a benchmark, write
# bench_<name>.cpp with LV_BENCH_MAIN (bench/LvBench.h) and list it here.
lv_bench_program(
  bench_filterobject.cpp
  bench_imageobject.cpp
  bench_objectbase.cpp
  bench_objectdialog.cpp
  bench_objectflatten.cpp
  bench_objectgestures.cpp
  bench_objectitems.cpp
  bench_shapeobject.cpp
  bench_smartrender.cpp
  bench_stickerpicker.cpp
  bench_textobject.cpp
  bench_textwarp.cpp
  bench_vectorshape.cpp
)

# The object benchmarks paint objects of the tests' plain kind.
target_include_directories(${LV_BENCH_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/tests/editor/objects)
