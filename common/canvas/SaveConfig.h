#pragma once

#include <QString>
#include <QVariantMap>

class QRegularExpression;

// Base of the output options (folder, naming, format): small copyable values that
// store themselves as one map setting under the owner's key followed by a suffix
// of the option's own (".SaveLocation", ".SaveName", ...). Nothing in an option
// refers to a widget, so owners hand copies to worker threads.
class SaveConfig
{
public:
    virtual ~SaveConfig();

    QString configKey() const { return mConfigKey; }
    void setConfigKey(const QString &key) { mConfigKey = key; }
    QString keySuffix() const { return mKeySuffix; }

    // Writes the option under configKey() + keySuffix(); nothing without a key.
    void save() const;
    // Reads it back; a missing setting restores the option's missing-key defaults.
    void restore();

    // Adds the option's entries to the map.
    virtual void saveConfig(QVariantMap &map) const = 0;
    // Sets the option from a stored map, whose values are all text.
    virtual void restoreConfig(const QVariantMap &map) = 0;

    // Texts that become part of a file or folder name accept any character but
    // these: "/", "\", ":", "?", "*" and NUL.
    static const QRegularExpression &nameTextPattern();
    // The text without the characters nameTextPattern() refuses.
    static QString nameText(const QString &text);

protected:
    explicit SaveConfig(const QString &keySuffix);
    SaveConfig(const SaveConfig &) = default;
    SaveConfig &operator=(const SaveConfig &) = default;

private:
    QString mConfigKey;
    QString mKeySuffix;
};
