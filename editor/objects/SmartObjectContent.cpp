/*
 * Turns untrusted parameter values into file paths, colours and numbers that callers can use
 * directly. A path that breaks the rules comes back as an empty string, and a bad number becomes a
 * fallback or zero, so nothing here reports an error separately.
 */
#include "SmartObjectContent.h"

#include "CoResource.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace SmartObjectContent
{

QString rootFolder()
{
    return CoResource::path(QStringLiteral(":/res/object/smart"));
}

QString acceptedDescription(const QString &path)
{
    const QString file = CoResource::contentFile(path, QStringLiteral(":/res/object/smart"));
    // The suffix test is case-sensitive, so a name ending in ".LEN" is refused.
    if (file.isEmpty() || !file.endsWith(QLatin1String(".len")))
        return QString();
    return file;
}

QString fileInFolder(const QString &folder, const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")
        || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QChar(0)))
        return QString();
    // A plain name may still be a link that leads out of the content folder.
    return CoResource::fileBelow(folder + QLatin1Char('/') + name, rootFolder());
}

QColor colorValue(const QVariant &value)
{
    if (value.userType() == QMetaType::QColor)
        return value.value<QColor>();
    bool ok = false;
    qulonglong number = value.toULongLong(&ok);
    if (!ok) {
        const double real = value.toDouble(&ok);
        // Reached by text such as "255.9", which is no integer: it is cut to 255, an opaque blue.
        // The upper bound is 2^64, since converting a larger double to qulonglong is undefined.
        number
            = ok && std::isfinite(real) && real >= 0 && real < 18446744073709551615.0 ? qulonglong(real) : 0;
    }
    return QColor::fromRgb(QRgb(0xff000000u | (number & 0xffffffu)));
}

double realValue(const QVariant &value, double fallback)
{
    bool ok = false;
    const double real = value.toDouble(&ok);
    return ok && std::isfinite(real) ? real : fallback;
}

int intValue(const QVariant &value, int fallback, int low, int high)
{
    const double real = realValue(value, fallback);
    // Clamped while still a double, because converting an out-of-range double to int is undefined.
    // With limits 3 and 1000, 7.9 gives 7 and 1e12 gives 1000.
    return int(std::clamp(std::trunc(real), double(low), double(high)));
}

} // namespace SmartObjectContent
