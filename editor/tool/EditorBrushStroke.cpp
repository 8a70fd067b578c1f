/*
 * Converts a brush stroke to a QVariantMap and back, and registers the type with Qt. save() and
 * restore() share the key names and the path's stream format, so they must change together.
 */
#include "EditorBrushStroke.h"

#include <QDataStream>
#include <QIODevice>

EditorBrushStroke::EditorBrushStroke(const QPainterPath &path, bool isPlus, double radius, int hardness)
    : path(path), isPlus(isPlus), radius(radius), hardness(hardness)
{
}

QVariant EditorBrushStroke::save() const
{
    QByteArray bytes;
    {
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        stream << path;
    }
    return QVariantMap{{QStringLiteral("path"), bytes},
                       {QStringLiteral("isPlus"), isPlus},
                       {QStringLiteral("radius"), radius},
                       {QStringLiteral("hardness"), hardness}};
}

void EditorBrushStroke::restore(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    // Cleared first, so refused bytes leave an empty path, not the old one; the other fields are
    // still restored.
    path = QPainterPath();
    const QByteArray bytes = map.value(QStringLiteral("path")).toByteArray();
    // Each element is a 32-bit type and two doubles after the 32-bit count: a count
    // the bytes cannot hold is refused before the stream reads it.
    if (bytes.size() >= 4) {
        QDataStream stream(bytes);
        qint32 count = 0;
        stream >> count;
        // Two elements need 4 + 2 * 20 = 44 bytes; with 43, 39 / 20 gives 1 and the count 2 is
        // refused.
        if (count >= 0 && qint64(count) <= (bytes.size() - 4) / 20) {
            // The path's stream operator reads the count itself, so it must start at the beginning
            // again.
            stream.device()->seek(0);
            stream >> path;
        }
    }
    isPlus = map.value(QStringLiteral("isPlus"), true).toBool();
    radius = map.value(QStringLiteral("radius"), 1.0).toReal();
    hardness = map.value(QStringLiteral("hardness"), 100).toInt();
}

EditorBrushStroke EditorBrushStroke::fromVariant(const QVariant &value)
{
    if (value.canConvert<EditorBrushStroke>())
        return value.value<EditorBrushStroke>();
    return EditorBrushStroke();
}

int EditorBrushStroke::registerMetaType()
{
    // The static registers once; later calls return the same id.
    static const int id = qRegisterMetaType<EditorBrushStroke>("EditorBrushStroke");
    return id;
}
