/*
 * Copies a text in one pass from match to match and puts map values in place, so a value that
 * itself contains a placeholder is not expanded again.
 */
#include "TextTemplate.h"

#include <QFile>
#include <QRegularExpression>

QString TextTemplate::loadText(const QString &text, const QMap<QString, QVariant> &values)
{
    static const QRegularExpression placeholder(QStringLiteral("@([A-Za-z0-9._-]+)@"));
    QString out;
    out.reserve(text.size());
    int from = 0;
    for (auto it = placeholder.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        out += text.midRef(from, match.capturedStart() - from);
        const QString key = match.captured(1).trimmed();
        const auto found = values.constFind(key);
        // An unknown key still uses up its closing "@": with only KEY in the map, "@x@KEY@" stays
        // whole, because the search goes on at "KEY@".
        out += found != values.constEnd() ? found->toString() : match.captured(0);
        from = match.capturedEnd();
    }
    out += text.midRef(from);
    return out;
}

QString TextTemplate::loadFile(const QString &path, const QMap<QString, QVariant> &values)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return loadText(QString::fromUtf8(file.readAll()), values);
}
