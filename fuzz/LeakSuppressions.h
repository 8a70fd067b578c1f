// Leaks of the system libraries that a target meets and that are none of ours;
// included once per target that needs them.
#pragma once

// Qt 5.15's JSON parser loses a few bytes on documents with repeated keys, and
// fontconfig keeps what it allocates while reading its configuration (on the first
// painter or font). Qt is built without frame pointers, so the full unwinder is
// needed for the suppressions to see those frames.
extern "C" const char *__asan_default_options()
{
    return "fast_unwind_on_malloc=0";
}

extern "C" const char *__lsan_default_suppressions()
{
    return "leak:QJsonDocument::fromJson\n"
           "leak:libfontconfig.so\n";
}
