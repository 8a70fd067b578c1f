// Project files on disk: the bytes are written to a file and read as a ZIP archive.
#include "ProjectFuzz.h"

LV_FUZZ_INITIALIZE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ProjectReader reader;
    if (LvFuzz::loadArchive(reader, data, size, "projectreader"))
        LvFuzz::readEntries(reader);
    return 0;
}
