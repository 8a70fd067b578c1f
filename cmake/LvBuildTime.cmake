# cmake -DOUTPUT=<file.cpp> -P LvBuildTime.cmake
# Writes the source that holds the build time in UTC. Run at every build: it is the
# only file that changes, so it is the only one compiled again.
string(TIMESTAMP now "%Y-%m-%d %H:%M:%S" UTC)
set(text "// Written by the build.\nextern const char lvBuildTimeUtc[];\nconst char lvBuildTimeUtc[] = \"${now}\";\n")
file(WRITE ${OUTPUT}.new "${text}")
file(RENAME ${OUTPUT}.new ${OUTPUT})
