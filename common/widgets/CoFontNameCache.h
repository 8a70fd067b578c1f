#pragma once

#include <QHash>
#include <QObject>
#include <QStringList>

// Display names of the installed font families in the user's language, read once.
// Families without a name in that language are shown under their family name.
class CoFontNameCache : public QObject
{
    Q_OBJECT

public:
    static CoFontNameCache *instance();

    QString displayName(const QString &family) const;

    // The name among a font's family names (with their languages, as fontconfig
    // lists them) that suits the language: an exact match of the language tag, else
    // one of the same primary language; empty when there is none.
    static QString localizedName(const QStringList &names, const QStringList &langs, const QString &lang);

private:
    explicit CoFontNameCache(QObject *parent);
    void loadFonts();

    QHash<QString, QString> mNames;
    static CoFontNameCache *mInstance;
};
