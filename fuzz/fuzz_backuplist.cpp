// The list of a day's backup folder, which lies in the user's pictures folder where
// anything may have written it: read from text (or, by the first byte, from a file
// with the size bound), every entry must name a plain file inside the folder and an
// absolute original, and the entries must read back as they are written.
#include "FuzzSupport.h"

#include "BackupList.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

LV_FUZZ_INITIALIZE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    uint8_t control = 0;
    QByteArray text;
    if (!LvFuzz::splitInput(data, size, 4 * BackupList::MaxBytes, &control, &text))
        return 0;
    QList<BackupList::Entry> entries;
    if (control & 1) {
        static QTemporaryDir folder;
        QFile file(folder.path() + QLatin1Char('/') + BackupList::fileName());
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size())
            abort();
        file.close();
        entries = BackupList::read(folder.path());
    } else {
        entries = BackupList::parse(text);
    }
    for (const BackupList::Entry &entry : entries) {
        if (!BackupList::isPlainName(entry.copyName) || entry.copyName == BackupList::fileName()
            || !entry.original.startsWith(QLatin1Char('/')))
            abort();
    }
    if (!(BackupList::parse(BackupList::toText(entries)) == entries))
        abort();
    return 0;
}
