// Binary resource data as a bundle body: whatever the check accepts must be safe to
// register with Qt and to read in full.
#include "CoResourceScramble.h"
#include "FuzzSupport.h"

#include <QByteArray>
#include <QDirIterator>
#include <QFile>
#include <QResource>

LV_FUZZ_INITIALIZE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > (1u << 22)
        || !CoResourceScramble::isSoundResourceData(reinterpret_cast<const char *>(data), qint64(size)))
        return 0;
    // Qt reads registered data in place; keep the bytes for as long as they are registered.
    const QByteArray copy(reinterpret_cast<const char *>(data), int(size));
    const auto *tree = reinterpret_cast<const uchar *>(copy.constData());
    if (!QResource::registerResource(tree, QStringLiteral("/fuzz")))
        return 0;
    QDirIterator it(QStringLiteral(":/fuzz"), QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly))
            file.readAll();
    }
    QResource::unregisterResource(tree, QStringLiteral("/fuzz"));
    return 0;
}
