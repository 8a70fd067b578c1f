#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTranslator>

// Translations. Every user-visible text is tr("group/key"); the one translator
// installed here answers every tr() from the language tables, English beneath the
// chosen language.
class CoLanguage
{
public:
    // Ini-like key/text files: sections, comments, "(mac)" platform tags that
    // override plain keys, and "[[name]]" references. Keys are case-insensitive.
    class LangMap
    {
    public:
        // A file larger than kMaxFileSize, or one that is not a regular file or a
        // resource entry, is not read (with merge off the map is emptied).
        void load(const QString &path, bool merge);
        void loadText(const QByteArray &text, bool merge);
        void processPlatformTag();
        void processDefinedValue();
        void processComment();
        QString value(const QString &key) const;
        bool isEmpty() const { return mMap.isEmpty(); }
        QList<QPair<QString, QString>> toList() const;
        QString toIni() const;

    private:
        QStringList mKeys;
        QHash<QString, QString> mMap;
    };

    // Nested, so it carries no meta-object of its own (moc cannot process nested
    // classes); it needs none: QTranslator's virtuals are all it overrides.
    class LangTranslator : public QTranslator
    {
    public:
        using QTranslator::QTranslator;
        QString translate(const char *context, const char *sourceText, const char *disambiguation = nullptr,
                          int n = -1) const override;
        bool isEmpty() const override { return false; }
        void addContextMap(const char *context, const char *group);

    private:
        QString _translate(const char *context, const char *sourceText, const char *disambiguation) const;
        QHash<QString, QString> mContextMap;
    };

    // Language files are read up to this size; a larger one is left out.
    static constexpr qint64 kMaxFileSize = 4 * 1024 * 1024;
    // Together, the "[[name]]" references of one map add at most this many characters.
    static constexpr int kMaxReferenceGrowth = 4 * 1024 * 1024;

    static void setResourcePath(const QString &path);
    // A language file of the user's that replaces the texts it names at the next
    // load(); an empty path ends that.
    static void setCustomFile(const QString &path);
    static void load();
    static void load(const QString &code);
    static QString value0(const QString &key);
    static QString value(const QString &key);
    static QString englishValue(const QString &key);
    static QString toIni();
    static QString lang();
    static QString configLang();
    static QString systemLang();
    static QString langName(const QString &code);
    static QList<QPair<QString, QString>> list();
    static bool setConfigLang(const QString &code);

private:
    static QString _fileOf(const QString &code);
};
