// Stored locations (favourites, history, recent targets) read back from bytes, and
// the kernel's mount table as the volume layer reads it.
#include "FuzzSupport.h"

#include "FSMountTable.h"
#include "FSPathInfo.h"

LV_FUZZ_INITIALIZE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || size > 256 * 1024)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), int(size - 1));
    if (data[0] & 1) {
        const QList<FS::MountEntry> table = FS::MountTable::parse(bytes);
        FS::MountEntry entry;
        FS::MountTable::entryFor(table, QStringLiteral("/media/user/Card/x"), entry);
        return 0;
    }
    FS::PathInfo info;
    info.restore(bytes);
    const QList<FS::PathInfo> list = FS::PathInfo::restoreList(bytes);
    // Once read, a location writes back to a form that reads the same (the first
    // reading may still clean the stored path, or anchor a relative one at "/").
    if (!info.isEmpty()) {
        FS::PathInfo once, twice;
        once.restore(info.save());
        twice.restore(once.save());
        if (twice.path() != once.path() || twice.count() != once.count())
            __builtin_trap();
    }
    (void)list;
    return 0;
}
