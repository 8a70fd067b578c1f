/*
 * Loads ini-like text tables and answers Qt's translation look-ups from them. load() fills one
 * shared state: the name list, the English texts, then a custom file or the chosen language merged
 * over English, after which platform tags and references are resolved in that order. The installed
 * translator turns a source text into a key and asks value0(), where a null string means that the
 * key is unknown and lets the caller fall back. A new path, custom file or stored language code
 * changes no text until the next load().
 */
#include "CoLanguage.h"

#include "CoConfig.h"
#include "FS.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegExp>
#include <QTextStream>

namespace {

struct LanguageState
{
    CoLanguage::LangMap listMap;
    // English as read, with tags and references still unresolved, so that load() can merge a
    // language into it before resolving them.
    CoLanguage::LangMap englishSourceMap;
    CoLanguage::LangMap englishMap;
    CoLanguage::LangMap langMap;
    // The code whose file is in use; it stays "en" when only the English texts or a custom file
    // are loaded.
    QString lang;
    QString resourcePath = QStringLiteral(":/res");
    QString customFile;
    CoLanguage::LangTranslator *translator = nullptr;
    bool translatorInstalled = false;
};

LanguageState &languageState()
{
    static LanguageState s;
    return s;
}

const QString kMarkers = QStringLiteral("!&+-?@");

// Makes a key from a menu or button text: "&Open " becomes "Open". Every "&" goes, a doubled one
// included.
QString stripMnemonic(const QString &text)
{
    QString s = text.trimmed();
    s.remove(QLatin1Char('&'));
    return s;
}

} // namespace

// ---------------------------------------------------------------- LangMap

void CoLanguage::LangMap::load(const QString &path, bool merge)
{
    bool ok = false;
    const QByteArray text = path.isEmpty() ? QByteArray() : FS::readRegularFile(path, kMaxFileSize, &ok);
    loadText(ok ? text : QByteArray(), merge);
}

void CoLanguage::LangMap::loadText(const QByteArray &text, bool merge)
{
    if (!merge) {
        mKeys.clear();
        mMap.clear();
    }
    QTextStream in(text);
    in.setCodec("UTF-8");
    QString section;
    while (!in.atEnd()) {
        QString line = in.readLine().trimmed();
        if (line.isEmpty())
            continue;
        const QChar first = line.at(0);
        if (first == QLatin1Char('#') || first == QLatin1Char(';'))
            continue;
        if (first == QLatin1Char('[')) {
            const int close = line.indexOf(QLatin1Char(']'));
            section = (close < 0 ? line.mid(1) : line.mid(1, close - 1)).trimmed();
            continue;
        }
        // One marker is dropped, after the tests for comments and sections, so "!#a = b" defines
        // the key "#a".
        if (kMarkers.contains(first))
            line.remove(0, 1);
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        QString key = line.left(eq).trimmed();
        if (key.isEmpty())
            continue;
        QString text = line.mid(eq + 1).trimmed();
        text.replace(QLatin1String("\\n"), QLatin1String("\n"));
        if (!section.isEmpty())
            key = section + QLatin1Char('/') + key;
        const QString lk = key.toLower();
        // A merge only replaces the texts of keys the map already has; a key new to the map is
        // dropped, and mKeys stays as it was.
        if (merge) {
            auto it = mMap.find(lk);
            if (it != mMap.end())
                *it = text;
        } else {
            mKeys.append(key);
            mMap.insert(lk, text);
        }
    }
}

void CoLanguage::LangMap::processPlatformTag()
{
    // The keys in mMap are lower-case, so a file's "Edit/Copy(Mac)" is found here and overrides
    // "edit/copy".
    QRegExp pattern(QStringLiteral("(.*)\\(([a-zA-z0-9]+)\\)$"));
    // Collected first, because an insert during the walk could rehash the map and invalidate its
    // iterators.
    QHash<QString, QString> overrides;
    for (auto it = mMap.constBegin(); it != mMap.constEnd(); ++it) {
        if (pattern.exactMatch(it.key()) && pattern.cap(2) == QLatin1String("mac"))
            overrides.insert(pattern.cap(1), it.value());
    }
    for (auto it = overrides.constBegin(); it != overrides.constEnd(); ++it)
        mMap.insert(it.key(), it.value());
}

void CoLanguage::LangMap::processDefinedValue()
{
    // The first group is greedy, so the last reference in a text is replaced first: in "[[a]] and
    // [[b]]" that is b. The text put in may hold references itself, and five rounds bound the work
    // when one names itself.
    QRegExp pattern(QStringLiteral("(.*)\\[\\[([a-zA-z0-9\\-/_\\.]+)\\]\\](.*)$"));
    // Many references to one long text would otherwise copy it without end.
    qint64 growth = 0;
    for (auto it = mMap.begin(); it != mMap.end(); ++it) {
        if (!it.value().contains(QLatin1String("[[")))
            continue;
        QString text = it.value();
        for (int round = 0; round < 5; ++round) {
            if (!pattern.exactMatch(text))
                break;
            auto found = mMap.constFind(pattern.cap(2).toLower());
            if (found == mMap.constEnd())
                break;
            growth += found.value().size();
            // growth runs on over the whole map and never shrinks, so once the limit is passed
            // later texts keep their references too.
            if (growth > kMaxReferenceGrowth)
                break;
            text = pattern.cap(1) + found.value() + pattern.cap(3);
        }
        it.value() = text;
    }
}

void CoLanguage::LangMap::processComment()
{
    QRegExp pattern(QStringLiteral("(.*)/\\*(.*)\\*/(.*)$"));
    pattern.setMinimal(true);
    for (auto it = mMap.begin(); it != mMap.end(); ++it) {
        if (!it.value().contains(QLatin1String("/*")))
            continue;
        QString text = it.value();
        bool removed = false;
        for (int round = 0; round < 5; ++round) {
            if (!pattern.exactMatch(text))
                break;
            text = pattern.cap(1) + pattern.cap(3);
            removed = true;
        }
        if (removed)
            it.value() = text.trimmed();
    }
}

QString CoLanguage::LangMap::value(const QString &key) const
{
    auto it = mMap.constFind(key.toLower());
    return it == mMap.constEnd() ? QString() : it.value();
}

QList<QPair<QString, QString>> CoLanguage::LangMap::toList() const
{
    QList<QPair<QString, QString>> result;
    result.reserve(mKeys.size());
    // mKeys has the file's order and spelling, mMap the lower-case keys; a key written twice is
    // listed twice, both times with its last text.
    for (const QString &key : mKeys)
        result.append(qMakePair(key, mMap.value(key.toLower(), QString(""))));
    return result;
}

QString CoLanguage::LangMap::toIni() const
{
    QString version = QCoreApplication::applicationVersion();
    version.remove(QLatin1String("\r\n"));
    QString out = QStringLiteral("\n#Language File\n#Version ") + version + QLatin1Char('\n');
    QString current;
    bool haveSection = false;
    for (const QString &key : mKeys) {
        QString text = mMap.value(key.toLower());
        text.replace(QLatin1Char('\n'), QLatin1String("\\n"));
        const int slash = key.indexOf(QLatin1Char('/'));
        if (slash < 0) {
            out += key + QLatin1String(" = ") + text + QLatin1Char('\n');
            continue;
        }
        const QString section = key.left(slash).trimmed();
        // Sections follow the order of mKeys, so one that comes up again later is opened again.
        // "a/b/c" is written as "b/c" under "[a]".
        if (!haveSection || section != current) {
            out += QLatin1String("\n[") + section + QLatin1String("]\n");
            current = section;
            haveSection = true;
        }
        out += key.mid(slash + 1) + QLatin1String(" = ") + text + QLatin1Char('\n');
    }
    return out;
}

// ---------------------------------------------------------- LangTranslator

QString CoLanguage::LangTranslator::translate(const char *context, const char *sourceText,
                                              const char *disambiguation, int n) const
{
    // A null result leaves the text to QTranslator; with nothing found there either, Qt shows the
    // source text, here the key.
    const QString result = _translate(context, sourceText, disambiguation);
    if (!result.isNull())
        return result;
    return QTranslator::translate(context, sourceText, disambiguation, n);
}

void CoLanguage::LangTranslator::addContextMap(const char *context, const char *group)
{
    mContextMap.insert(QString::fromUtf8(context), QString::fromUtf8(group));
}

QString CoLanguage::LangTranslator::_translate(const char *context, const char *sourceText,
                                               const char *) const
{
    const QString ctx = QString::fromUtf8(context);
    const QString src = QString::fromUtf8(sourceText);
    if (ctx == QLatin1String("MAC_APPLICATION_MENU"))
        return CoLanguage::value0(QStringLiteral("mac_application_menu/") + stripMnemonic(src));
    if (src.isEmpty())
        return QString(QLatin1String(""));
    auto it = mContextMap.constFind(ctx.trimmed());
    if (it != mContextMap.constEnd()) {
        QString group = it.value().trimmed();
        if (!group.isEmpty())
            group += QLatin1Char('/');
        // With the group "dialog", "&OK" is looked up as "dialog/OK" and then as plain "OK".
        const QString key = stripMnemonic(src);
        const QString found = CoLanguage::value0(group + key);
        return found.isNull() ? CoLanguage::value0(key) : found;
    }
    return CoLanguage::value0(stripMnemonic(src));
}

// -------------------------------------------------------------- CoLanguage

void CoLanguage::setResourcePath(const QString &path)
{
    languageState().resourcePath = path;
}

void CoLanguage::setCustomFile(const QString &path)
{
    languageState().customFile = path;
}

void CoLanguage::load()
{
    load(configLang());
}

QString CoLanguage::_fileOf(const QString &code)
{
    if (code.isEmpty())
        return QString();
    const QString path = languageState().resourcePath + QStringLiteral("/lang/") + code + QStringLiteral(".ini");
    return QFileInfo::exists(path) ? path : QString();
}

void CoLanguage::load(const QString &code)
{
    LanguageState &s = languageState();
    // Installing needs the application object. A load() before it exists still fills the tables,
    // and a later one installs the translator, once.
    if (!s.translatorInstalled && QCoreApplication::instance()) {
        if (!s.translator)
            s.translator = new LangTranslator;
        QCoreApplication::installTranslator(s.translator);
        s.translatorInstalled = true;
    }

    s.listMap.load(s.resourcePath + QStringLiteral("/lang/lang.ini"), false);
    s.englishSourceMap.load(_fileOf(QStringLiteral("en")), false);
    s.englishMap = s.englishSourceMap;
    s.englishMap.processPlatformTag();
    s.englishMap.processDefinedValue();
    // Set before any other file is tried, so each return below leaves the English texts in use.
    s.langMap = s.englishMap;
    s.lang = QStringLiteral("en");

    if (!s.customFile.isEmpty()) {
        s.langMap.load(s.customFile, true);
        s.langMap.processPlatformTag();
        s.langMap.processDefinedValue();
        return;
    }

    QString file = _fileOf(code);
    QString chosen = code;
    if (file.isEmpty()) {
        // Without a file for the code, or with an empty code, the system locale is tried whole and
        // then without its last part: "pt_BR" gives "pt_br", then "pt".
        chosen = QLocale::system().name().toLower();
        file = _fileOf(chosen);
        if (file.isEmpty()) {
            const int cut = chosen.lastIndexOf(QLatin1Char('_'));
            chosen = cut < 0 ? QString() : chosen.left(cut);
            file = _fileOf(chosen);
            if (file.isEmpty())
                return;
        }
    }
    s.lang = chosen;
    // Starts from the unresolved English texts, so that an English text with "[[name]]" that the
    // language leaves out still takes in the language's own text for that name.
    s.langMap = s.englishSourceMap;
    s.langMap.load(file, true);
    s.langMap.processPlatformTag();
    s.langMap.processDefinedValue();
}

QString CoLanguage::value0(const QString &key)
{
    return languageState().langMap.value(key);
}

QString CoLanguage::value(const QString &key)
{
    const QString v = value0(key);
    return v.isNull() ? key : v;
}

QString CoLanguage::englishValue(const QString &key)
{
    const QString v = languageState().englishMap.value(key);
    return v.isNull() ? key : v;
}

QString CoLanguage::toIni()
{
    return languageState().langMap.toIni();
}

QString CoLanguage::lang()
{
    return languageState().lang;
}

QString CoLanguage::configLang()
{
    return CoConfig::stringValue(QStringLiteral("System/Language"), QString());
}

// Follows the same steps as the fallback in load(), so without a custom file it names the language
// an empty code ends up with.
QString CoLanguage::systemLang()
{
    QString name = QLocale::system().name().toLower();
    if (!_fileOf(name).isEmpty())
        return name;
    const int cut = name.lastIndexOf(QLatin1Char('_'));
    if (cut >= 0) {
        name = name.left(cut);
        if (!_fileOf(name).isEmpty())
            return name;
    }
    return QStringLiteral("en");
}

QString CoLanguage::langName(const QString &code)
{
    const QString sys = systemLang();
    QString name;
    QString sysName;
    bool found = false;
    const auto entries = list();
    for (const auto &entry : entries) {
        if (entry.first == code) {
            name = entry.second;
            found = true;
        }
        if (entry.first == sys)
            sysName = entry.second;
    }
    if (found)
        return name;
    // A code not in the list, such as an empty one, is shown as the automatic choice, with the
    // system language's name when the list has it.
    QString text = QObject::tr("language/auto");
    if (!sysName.isEmpty())
        text += QStringLiteral(" - ") + sysName;
    return text;
}

QList<QPair<QString, QString>> CoLanguage::list()
{
    return languageState().listMap.toList();
}

// Stores the code and announces it, but loads nothing: the event reaches the application object
// from the event loop, and the texts change when load() is called.
bool CoLanguage::setConfigLang(const QString &code)
{
    if (code == configLang())
        return false;
    CoConfig::setValue(QStringLiteral("System/Language"), code);
    if (QCoreApplication::instance())
        QCoreApplication::postEvent(QCoreApplication::instance(), new QEvent(QEvent::LanguageChange));
    return true;
}
