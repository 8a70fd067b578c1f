// The stored output options, which come from settings that any version may have
// written: arbitrary setting text through the map decoding into the three options,
// then a few names through the naming rule. No name may leave its output folder,
// the JPEG quality stays within 1 to 100, and a restored format option reads back
// as it is stored.
#include "FuzzSupport.h"

#include "CoConfig.h"
#include "SaveLocationConfig.h"
#include "SaveNameConfig.h"
#include "SaveOptionConfig.h"

#include <cstdlib>

LV_FUZZ_INITIALIZE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    uint8_t control = 0;
    QByteArray rest;
    if (!LvFuzz::splitInput(data, size, 64 * 1024, &control, &rest))
        return 0;
    const QVariantMap map = CoConfig::decodeMap(QString::fromUtf8(rest));

    SaveLocationConfig location;
    location.setOriginalEnabled(!(control & 1));
    location.restoreConfig(map);
    if (location.type == SaveLocationConfig::Subfolder &&
        (location.subfolder.contains(QLatin1Char('/')) || location.subfolder.trimmed().isEmpty()))
        abort();
    (void)location.apply(QStringLiteral("/photos/trip"));

    SaveNameConfig name;
    name.setBasicOriginalEnabled(!(control & 2));
    name.defaultBasicPrefix = QStringLiteral("batch_");
    name.defaultBasicSuffix = QStringLiteral("_batch");
    name.restoreConfig(map);
    const qint64 fileTime = (control & 4) ? 1709647629 : 0;
    const qint64 exifTime = (control & 8) ? 1709600000 : 0;
    const QString extension = (control & 16) ? QStringLiteral("png") : QString();
    for (const char *source : {"IMG_0001.JPG", "archive.tar.gz", ".hidden", "noextension", ""}) {
        const QString result = name.apply(QString::fromLatin1(source), extension, fileTime, exifTime);
        if (result.contains(QLatin1Char('/')) || result.contains(QLatin1Char('\\')) || result.contains(QChar(0)))
            abort();
        name.increaseSerialNumber();
    }

    SaveOptionConfig option;
    option.dpiEnabled = true;
    option.restoreConfig(map);
    if (option.jpegQuality < 1 || option.jpegQuality > 100 || option.dpiEnabled)
        abort();
    QVariantMap stored;
    option.saveConfig(stored);
    SaveOptionConfig back;
    back.restoreConfig(CoConfig::decodeMap(CoConfig::encodeMap(stored)));
    if (back.jpegQuality != option.jpegQuality || back.backupEnabled != option.backupEnabled
        || back.keepExif != option.keepExif || back.keepFileTime != option.keepFileTime || back.dpi != option.dpi
        || back.format != option.format)
        abort();
    return 0;
}
