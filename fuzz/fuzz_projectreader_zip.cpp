// Project files on disk: the bytes are written to a file and read as a ZIP archive,
// by the container reader and as the viewer and the thumbnails read a project file.
#include "ProjectFuzz.h"

#include "IMGLVQ.h"

LV_FUZZ_INITIALIZE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ProjectReader reader;
    QString path;
    if (LvFuzz::loadArchive(reader, data, size, "projectreader", &path))
        LvFuzz::readEntries(reader);
    if (!path.isEmpty()) {
        QByteArray metadata;
        QSize fullSize;
        IMG::LVQ::readSize(path);
        IMG::LVQ::readFile(path, &metadata);
        IMG::LVQ::readThumbnail(path, 65536, &fullSize, &metadata);
    }
    return 0;
}
