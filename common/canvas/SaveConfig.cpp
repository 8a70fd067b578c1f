/*
 * Moves an option between its object and one settings entry: the derived class fills or reads the
 * map, this class picks the key.
 */
#include "SaveConfig.h"

#include "CoConfig.h"

#include <QRegularExpression>

SaveConfig::SaveConfig(const QString &keySuffix)
    : mKeySuffix(keySuffix)
{
}

SaveConfig::~SaveConfig() = default;

void SaveConfig::save() const
{
    const QString key = mConfigKey + mKeySuffix;
    if (key.isEmpty())
        return;
    QVariantMap map;
    saveConfig(map);
    CoConfig::setValue(key, map);
}

void SaveConfig::restore()
{
    const QString key = mConfigKey + mKeySuffix;
    if (key.isEmpty())
        return;
    // A missing setting arrives as an empty map, so restoreConfig must cope with absent entries.
    restoreConfig(CoConfig::mapValue(key, QVariantMap()));
}

const QRegularExpression &SaveConfig::nameTextPattern()
{
    // Must refuse the same characters as the switch in nameText.
    static const QRegularExpression pattern(QStringLiteral("[^/\\\\:?*\\x{0}]*"));
    return pattern;
}

QString SaveConfig::nameText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    // "a/b:c" becomes "abc"; dots and blanks stay.
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '/':
        case '\\':
        case ':':
        case '?':
        case '*':
        case 0:
            break;
        default:
            out += c;
        }
    }
    return out;
}
