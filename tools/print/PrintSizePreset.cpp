/*
 * Turns a text list of photo sizes into presets in file order, dropping a bad line without failing
 * the rest; an unreadable file and one with no valid line both give an empty list.
 */
#include "PrintSizePreset.h"

#include <QByteArray>
#include <QFile>
#include <QStringList>
#include <QtMath>

namespace {

bool readSide(const QString &text, double *side)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !qIsFinite(value) || value <= 0 || value > PrintSizePreset::kMaxSide)
        return false;
    *side = value;
    return true;
}

} // namespace

QList<PrintSizePreset> PrintSizePreset::parse(const QByteArray &text)
{
    QList<PrintSizePreset> presets;
    const QString all = QString::fromUtf8(text);
    for (const QStringRef &raw : all.splitRef(QLatin1Char('\n'))) {
        if (presets.size() >= kMaxPresets)
            break;
        if (raw.size() > kMaxLineLength)
            continue;
        const QStringRef line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1Char(';')))
            continue;
        const int equals = line.indexOf(QLatin1Char('='));
        if (equals <= 0)
            continue;
        const QString sizePart = line.left(equals).trimmed().toString();
        // Empty parts are kept so that "10,,15" counts as three sides and is skipped, not read as
        // 10 by 15.
        const QStringList sides = sizePart.split(QLatin1Char(','), Qt::KeepEmptyParts);
        if (sizePart.isEmpty() || sides.size() != 2)
            continue;
        double width = 0;
        double height = 0;
        if (!readSide(sides.at(0), &width) || !readSide(sides.at(1), &height))
            continue;
        // The split is at the first equals sign, so "89,127=A=B" gives 89 by 127 named "A=B"; an
        // empty name is kept.
        presets.append({line.mid(equals + 1).trimmed().toString(), QSizeF(width, height)});
    }
    return presets;
}

QList<PrintSizePreset> PrintSizePreset::load(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return parse(file.readAll());
}
