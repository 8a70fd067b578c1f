// The clipboard form of project containers: any bytes may arrive on a paste.
#include "ProjectFuzz.h"

LV_FUZZ_INITIALIZE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ProjectReader reader;
    reader.loadFromMemory(QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size)));
    LvFuzz::readEntries(reader);
    return 0;
}
