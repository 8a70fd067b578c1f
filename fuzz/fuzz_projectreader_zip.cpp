// Project files on disk: the bytes are written to a file and read as a ZIP archive.
#include "ProjectFuzz.h"

#include <QDir>
#include <QFile>

#include <unistd.h>

LV_FUZZ_INITIALIZE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QString path =
        QDir::tempPath() + QStringLiteral("/fuzz-projectreader-%1.zip").arg(qint64(::getpid()));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    ProjectReader reader;
    QString error;
    if (reader.loadSync(path, error))
        LvFuzz::readEntries(reader);
    return 0;
}
