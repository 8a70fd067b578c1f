/*
 * Turns resource names into readable paths, registers bundles with Qt, lists and selects themes,
 * and builds style sheets from CSS files. One shared state holds the root folder: while it is
 * empty, ":/..." names Qt's built-in resources, otherwise the same name is read below that folder.
 * Theme look-ups by file name alone start from the selected theme and fall back to "basic". The
 * theme list is cached; changing the root or adding a bundle clears it, so that themeList() reads
 * it again. Style sheets pass through readStyleSheetFromCss() first and processDefinedCss()
 * second.
 */
#include "CoResource.h"

#include "CoConfig.h"
#include "CoLanguage.h"
#include "CoResourceScramble.h"
#include "CoSys.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPixmap>
#include <QRegularExpression>
#include <QResource>
#include <QTextStream>
#include <QThread>
#include <QWidget>

#include <atomic>
#include <deque>

namespace {

const QString kConfigKey = QStringLiteral("System/ResourcePath");
const QString kThemeKey = QStringLiteral("System/Theme");
const QString kBasic = QStringLiteral("basic");

// Far above any bundle we ship; refuses a wrong file before reading it whole.
constexpr qint64 kMaxBundleSize = qint64(1) << 30;
// Style sheets and definition files are small text files.
constexpr qint64 kMaxCssSize = 16 << 20;

struct ResourceState
{
    QString root;
    // Qt reads registered in-memory resources in place, so the bytes stay here for
    // the life of the process; a deque never moves what it holds.
    std::deque<std::pair<QString, QByteArray>> bundles;
    bool hdpi = true;
    QString theme = kBasic;
    // Empty means not listed yet; themeList() never leaves it empty.
    QList<CoResourceThemeEntry> themes;
    QPixmap *pattern = nullptr;
};

ResourceState &resourceState()
{
    static ResourceState s;
    return s;
}

// Written once on the GUI thread by the first look-up that needs it; other threads
// only read it.
std::atomic<double> gScaleFactor{0.0};

double scaleFactor()
{
    // Zero means not asked yet. The 1.0 returned off the GUI thread is not stored, so a later
    // look-up on that thread still finds the real factor.
    double factor = gScaleFactor.load(std::memory_order_acquire);
    if (factor > 0)
        return factor;
    // Screens may only be asked on the GUI thread; before that, no "@2x".
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return 1.0;
    factor = CoSys::scaleFactor(nullptr);
    gScaleFactor.store(factor, std::memory_order_release);
    return factor;
}

// The part of a resource path after ":" or "qrc://", kept inside the root: ".."
// cannot climb above it. A trailing "/" is kept, since callers append names.
QString underRoot(const QString &root, const QString &rest)
{
    QStringList kept;
    const QStringList parts = rest.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        // A ".." with nothing left to drop is ignored: below "/r", "res/../../etc/x" gives
        // "/r/etc/x".
        if (part == QLatin1String("..")) {
            if (!kept.isEmpty())
                kept.removeLast();
        } else if (part != QLatin1String(".")) {
            kept.append(part);
        }
    }
    QString result = root + QLatin1Char('/') + kept.join(QLatin1Char('/'));
    if (rest.endsWith(QLatin1Char('/')) && !kept.isEmpty())
        result += QLatin1Char('/');
    return result;
}

QString languageCode()
{
    QString code = CoLanguage::lang();
    const int cut = code.indexOf(QLatin1Char('_'));
    if (cut > 0)
        code.truncate(cut);
    return code;
}

QByteArray readSmallFile(const QString &path, qint64 limit)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    // Resource files report their size; a larger one is refused, not cut.
    if (file.size() > limit)
        return QByteArray();
    // The limit holds here too, in case the file yields more than the size it reported. Callers
    // cannot tell an empty file from a failed read.
    return file.read(limit);
}

} // namespace

// ------------------------------------------------------ bundle and resource paths

QString CoResource::resourcePath()
{
    return resourceState().root;
}

void CoResource::loadResourcePath()
{
    bool enabled = false;
    QString folder;
    loadResourcePathConfig(enabled, folder);
    resourceState().root = enabled ? QDir::fromNativeSeparators(folder) : QString();
    // The cached entries hold paths under the old root.
    resourceState().themes.clear();
}

void CoResource::setResourcePath(const QString &path)
{
    resourceState().root = QDir::fromNativeSeparators(path);
    resourceState().themes.clear();
}

void CoResource::loadResourcePathConfig(bool &enabled, QString &path)
{
    const QVariantMap map = CoConfig::mapValue(kConfigKey, QVariantMap());
    enabled = map.value(QStringLiteral("enabled"), false).toBool();
    path = map.value(QStringLiteral("path")).toString();
}

void CoResource::saveResourcePathConfig(bool enabled, const QString &path)
{
    QVariantMap map;
    map.insert(QStringLiteral("enabled"), enabled);
    map.insert(QStringLiteral("path"), path);
    CoConfig::setValue(kConfigKey, map);
}

bool CoResource::loadBinaryResource(const QString &file)
{
    if (!_registerBundle(file))
        return false;
    // A bundle registered after the themes were listed may bring themes of its own.
    resourceState().themes.clear();
    return true;
}

// The suffix, compared case-sensitively, chooses the way in: ".rcc" is checked and then registered
// by file name, ".rsc" is descrambled in memory and registered from there. Both must pass
// isSoundResourceData() before Qt gets them, and the size is tested before the file is read.
bool CoResource::_registerBundle(const QString &file)
{
    const bool plain = file.endsWith(QLatin1String(".rcc"));
    if (!plain && !file.endsWith(QLatin1String(".rsc")))
        return false;
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly) || in.size() > kMaxBundleSize)
        return false;
    QByteArray bytes = in.readAll();
    in.close();
    if (plain) {
        // Qt maps the file itself; what it maps was checked here first.
        return CoResourceScramble::isSoundResourceData(bytes.constData(), bytes.size())
               && QResource::registerResource(file, QString());
    }
    if (!CoResourceScramble::hasHeader(bytes))
        return false;
    QByteArray body = bytes.mid(CoResourceScramble::kHeaderSize);
    // Frees the file's bytes, since mid() made a copy and a bundle may be large.
    bytes.clear();
    CoResourceScramble::apply(body.data(), body.size());
    if (!CoResourceScramble::isSoundResourceData(body.constData(), body.size()))
        return false;
    // The pointer given to Qt is that of the stored array, so an entry must not be changed or
    // removed while it is registered.
    auto &bundles = resourceState().bundles;
    bundles.emplace_back(file, body);
    return QResource::registerResource(reinterpret_cast<const uchar *>(bundles.back().second.constData()),
                                       QString());
}

QString CoResource::shippedFilesPath()
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/lumivandrax"));
}

QString CoResource::defaultBundlePath()
{
    return shippedFilesPath() + QStringLiteral("/resource.rsc");
}

QString CoResource::_at2x(const QString &path)
{
    if (!path.endsWith(QLatin1String(".png")) && !path.endsWith(QLatin1String(".gif")))
        return QString();
    if (!resourceState().hdpi || scaleFactor() < 2.0)
        return QString();
    return path.left(path.size() - 4) + QStringLiteral("@2x") + path.right(4);
}

QString CoResource::path(const QString &p)
{
    const QString &root = resourceState().root;
    QString work;
    QString scheme;
    if (p.startsWith(QLatin1Char(':'))) {
        work = root.isEmpty() ? p : underRoot(root, p.mid(1));
    } else if (p.startsWith(QLatin1String("qrc://"))) {
        if (root.isEmpty()) {
            work = QLatin1Char(':') + p.mid(6);
            scheme = QStringLiteral("qrc://");
        } else {
            work = underRoot(root, p.mid(6));
            scheme = QStringLiteral("file://");
        }
    } else {
        work = p;
    }
    const QString dense = _at2x(work);
    if (!dense.isEmpty() && QFile::exists(dense))
        work = dense;
    if (scheme.isEmpty())
        return work;
    return work.startsWith(QLatin1Char(':')) ? scheme + work.mid(1) : scheme + work;
}

QString CoResource::contentFile(const QString &file, const QString &root)
{
    if (file.isEmpty() || root.isEmpty())
        return QString();
    return fileBelow(path(file), path(root));
}

// Returns the cleaned path when it lies below root, otherwise a null string. The text is compared
// first; on disk the canonical paths must agree as well, with links followed.
QString CoResource::fileBelow(const QString &file, const QString &root)
{
    if (file.isEmpty() || root.isEmpty())
        return QString();
    const QString base = QDir::cleanPath(root);
    const QString cleaned = QDir::cleanPath(file);
    // The added "/" keeps "/a/bc" from counting as below "/a/b", and root itself is refused.
    if (!cleaned.startsWith(base + QLatin1Char('/')))
        return QString();
    if (cleaned.startsWith(QLatin1Char(':')))
        return cleaned;
    // A link may lead out of the folder, or the folder itself be reached through one.
    const QString realBase = QFileInfo(base).canonicalFilePath();
    if (realBase.isEmpty()) // no folder: nothing below it can be read either
        return QFileInfo::exists(cleaned) || QFileInfo(cleaned).isSymLink() ? QString() : cleaned;
    // A file that does not exist yet has no canonical path, so its nearest existing parent is
    // judged instead. For "/r/new/x.css" with only "/r" present the walk goes through "/r/new" to
    // "/r", which equals the real base; hence the equality test after the loop.
    QString existing = cleaned;
    QString real = QFileInfo(existing).canonicalFilePath();
    while (real.isEmpty()) {
        // A link whose target is missing may be given one outside later.
        if (QFileInfo(existing).isSymLink())
            return QString();
        existing = QFileInfo(existing).path();
        if (existing.size() < base.size())
            return QString();
        real = QFileInfo(existing).canonicalFilePath();
    }
    if (real != realBase && !real.startsWith(realBase + QLatin1Char('/')))
        return QString();
    return cleaned;
}

// Keeps the sorted order and drops an entry whose link leads out of the folder.
QFileInfoList CoResource::filesBelow(const QString &folder, const QStringList &nameFilters, QDir::SortFlags sort)
{
    QFileInfoList files;
    const QFileInfoList entries = QDir(folder).entryInfoList(nameFilters, QDir::Files, sort);
    for (const QFileInfo &entry : entries)
        if (!fileBelow(entry.filePath(), folder).isEmpty())
            files << entry;
    return files;
}

bool CoResource::getHdpiUsage()
{
    return resourceState().hdpi;
}

void CoResource::setHdpiUsage(bool use)
{
    resourceState().hdpi = use;
}

QString CoResource::fixPathByDpi(const QString &path)
{
    const QString dense = _at2x(path);
    return !dense.isEmpty() && QFile::exists(dense) ? dense : path;
}

// Zero or less makes the next GUI-thread look-up ask the screens again.
void CoResource::setScaleFactorForTesting(double factor)
{
    gScaleFactor.store(factor, std::memory_order_release);
}

// --------------------------------------------------------------------- themes

QString CoResource::theme()
{
    return resourceState().theme;
}

QString CoResource::themeName()
{
    const QByteArray key = QStringLiteral("themename/%1").arg(resourceState().theme).toUtf8();
    return QCoreApplication::translate("CoResource", key.constData());
}

QList<CoResourceThemeEntry> CoResource::themeList()
{
    ResourceState &s = resourceState();
    if (!s.themes.isEmpty())
        return s.themes;

    CoResourceIniSections sections;
    QFile file(path(QStringLiteral(":/res/themes/themes.ini")));
    if (file.open(QIODevice::ReadOnly))
        sections = parseIniSections(QString::fromUtf8(file.readAll()));

    const QString base = path(QStringLiteral(":/res/themes/"));
    for (const auto &section : sections)
        s.themes.append(CoResourceThemeEntry{section.first, base + section.first, section.second});
    // The list is never empty, which findTheme() relies on when it calls first().
    if (s.themes.isEmpty())
        s.themes.append(CoResourceThemeEntry{kBasic, base + kBasic, {}});
    return s.themes;
}

CoResourceIniSections CoResource::parseIniSections(const QString &text, int maxSections)
{
    CoResourceIniSections sections;
    QString name;
    bool inSection = false;
    QMap<QString, QString> keys;
    // Ends the section being read. One without a name or without keys is left out, as is each one
    // past maxSections.
    auto close = [&] {
        if (inSection && !name.isEmpty() && !keys.isEmpty() && sections.size() < maxSections)
            sections.append(qMakePair(name, keys));
        keys.clear();
    };
    const QVector<QStringRef> lines = text.splitRef(QLatin1Char('\n'));
    for (const QStringRef &raw : lines) {
        const QStringRef line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            close();
            const int end = line.indexOf(QLatin1Char(']'));
            name = (end < 0 ? line.mid(1) : line.mid(1, end - 1)).trimmed().toString();
            inSection = true;
            continue;
        }
        const int eq = line.indexOf(QLatin1Char('='));
        if (inSection && eq > 0)
            keys.insert(line.left(eq).toString(), line.mid(eq + 1).toString());
    }
    close();
    return sections;
}

CoResourceThemeEntry CoResource::findTheme(const QString &id)
{
    const QList<CoResourceThemeEntry> list = themeList();
    for (const CoResourceThemeEntry &entry : list) {
        if (entry.name == id)
            return entry;
    }
    return list.first();
}

// The selected theme changes only to a listed id; otherwise it stays and the result is false.
bool CoResource::_selectTheme(const QString &id)
{
    const QList<CoResourceThemeEntry> list = themeList();
    for (const CoResourceThemeEntry &entry : list) {
        if (entry.name == id) {
            resourceState().theme = id;
            return true;
        }
    }
    return false;
}

// Call it after the root and the bundles are set, since the id is checked against the themes they
// bring; an unlisted id leaves the theme as it was.
void CoResource::loadTheme(const QString &defaultId)
{
    _selectTheme(CoConfig::stringValue(kThemeKey, defaultId));
}

bool CoResource::setTheme(const QString &id)
{
    if (!_selectTheme(id))
        return false;
    // Stored only after the id was accepted, so an unknown id does not reach the settings.
    CoConfig::setValue(kThemeKey, id);
    return true;
}

QString CoResource::_themeBase()
{
    const QString &root = resourceState().root;
    return root.isEmpty() ? QStringLiteral(":/res/themes/") : root + QStringLiteral("/res/themes/");
}

// Chooses the theme a file is read from: the selected one if it has the file, plain or, with dense
// set, as "@2x"; otherwise "basic". Whether "basic" has the file is not checked. An empty name
// stands for the theme's folder and needs no test.
QString CoResource::_themeOf(const QString &name, bool dense, QString *usedTheme)
{
    QString t = resourceState().theme;
    if (t != kBasic && !name.isEmpty()) {
        const QString folder = _themeBase() + t + QLatin1Char('/');
        const QString denseName = dense ? _at2x(name) : QString();
        if ((denseName.isEmpty() || !QFile::exists(folder + denseName)) && !QFile::exists(folder + name))
            t = kBasic;
    }
    if (usedTheme)
        *usedTheme = t;
    return t;
}

QString CoResource::themePath(const QString &name, QString *usedTheme)
{
    return themePath(_themeOf(name, true, usedTheme), name);
}

QString CoResource::themePath(const QString &theme, const QString &name)
{
    const QString base = _themeBase();
    if (name.isEmpty())
        return base + theme;
    const QString dense = _at2x(name);
    if (!dense.isEmpty() && QFile::exists(base + theme + QLatin1Char('/') + dense))
        return base + theme + QLatin1Char('/') + dense;
    return base + theme + QLatin1Char('/') + name;
}

// Ignores "@2x" files both in choosing the theme and in the path, so the result does not depend on
// the screen.
QString CoResource::themePath1x(const QString &name, QString *usedTheme)
{
    return themePath1x(_themeOf(name, false, usedTheme), name);
}

QString CoResource::themePath1x(const QString &theme, const QString &name)
{
    const QString base = _themeBase();
    return name.isEmpty() ? base + theme : base + theme + QLatin1Char('/') + name;
}

// Drawn on the first call and kept for the life of the process; every caller gets the same pixmap
// and must not delete it. QPixmap needs the GUI application to exist.
QPixmap *CoResource::backgroundPattern()
{
    ResourceState &s = resourceState();
    if (!s.pattern) {
        s.pattern = new QPixmap(4, 4);
        s.pattern->fill(QColor(239, 239, 239, 255));
        QPainter painter(s.pattern);
        painter.setPen(QColor(220, 220, 220, 255));
        // Diagonal stripes two pixels wide, rising to the right when tiled.
        static const char rows[4][5] = {"LLDD", "LDDL", "DDLL", "DLLD"};
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 4; ++x) {
                // "L" keeps the light fill, "D" gets the darker pen: row 0 sets x = 2 and 3, row 1
                // sets 1 and 2.
                if (rows[y][x] == 'D')
                    painter.drawPoint(x, y);
            }
        }
    }
    return s.pattern;
}

// --------------------------------------------------------------- style sheets

bool CoResource::readStyleSheetFromCss(const QString &cssPath, QString &text)
{
    text.clear();
    const QByteArray bytes = readSmallFile(path(cssPath), kMaxCssSize);
    if (bytes.isEmpty())
        return false;
    const int zero = bytes.indexOf('\0');
    QString css = QString::fromUtf8(bytes.constData(), zero < 0 ? bytes.size() : zero);

    // Unlocks properties by dropping their prefix: "mac-color: red" becomes "color: red". The
    // letters go wherever they occur, so other names in a sheet must not contain them.
    css.remove(QStringLiteral("mac-"), Qt::CaseInsensitive);
    // Without a language there is nothing to unlock; removing a bare "-" would wreck
    // every property name.
    const QString code = languageCode();
    // In English "en-font-size: 12px" becomes "font-size: 12px", while "de-font-size" stays a name
    // Qt does not know.
    if (!code.isEmpty())
        css.remove(code + QLatin1Char('-'), Qt::CaseInsensitive);

    static const QRegularExpression reference(QStringLiteral("url\\(([^)]*)\\)"));
    QString out;
    out.reserve(css.size());
    int from = 0;
    // Copies the text between matches and each replacement in one pass, so replaced text is not
    // searched again. "url(@a.png)" becomes a theme path, "url(:/a.png)" goes through path(), and
    // others, quoted ones included, stay as written.
    for (auto it = reference.globalMatch(css); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        out += css.midRef(from, match.capturedStart() - from);
        const QString inner = match.captured(1).trimmed();
        if (inner.startsWith(QLatin1Char('@')))
            out += QStringLiteral("url(\"") + themePath(inner.mid(1)) + QStringLiteral("\")");
        else if (inner.startsWith(QLatin1Char(':')))
            out += QStringLiteral("url(\"") + path(inner) + QStringLiteral("\")");
        else
            out += match.captured(0);
        from = match.capturedEnd();
    }
    out += css.midRef(from);
    text = out;
    return true;
}

void CoResource::processDefinedCss(const QString &definePath, QString &text)
{
    CoLanguage::LangMap defines;
    defines.load(path(definePath), false);
    // Comments go first, so that no reference copies one into another text; tags go before
    // references, so that a reference takes the "(mac)" value.
    defines.processComment();
    defines.processPlatformTag();
    defines.processDefinedValue();
    if (defines.isEmpty())
        return;
    // THEME_PREFIX works like "mac-" above: its text is removed from the sheet in each place,
    // whatever the case.
    const QString prefix = defines.value(QStringLiteral("THEME_PREFIX"));
    if (!prefix.isEmpty())
        text.remove(prefix, Qt::CaseInsensitive);

    // "A" to "z" also takes "[", "\", "]", "^", "_" and "`", so two references
    // written back to back read as one name, which stays as written.
    static const QRegularExpression reference(QStringLiteral("\\[\\[([A-z0-9\\-/_.]+)\\]\\]"));
    QString out;
    out.reserve(text.size());
    int from = 0;
    for (auto it = reference.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        out += text.midRef(from, match.capturedStart() - from);
        const QString value = defines.value(match.captured(1));
        // An unknown or empty define leaves the reference as written. Values are not searched
        // again; their own references were resolved above.
        out += value.isEmpty() ? match.captured(0) : value;
        from = match.capturedEnd();
    }
    out += text.midRef(from);
    text = out;
}

bool CoResource::setStyleSheetFromCssList(QWidget *widget, const QStringList &cssPaths, const QString &definePath)
{
    QString sheet;
    // Sheets are joined in the order given, so where two rules weigh the same the later file wins.
    // An unreadable file is skipped.
    for (const QString &cssPath : cssPaths) {
        QString text;
        if (!readStyleSheetFromCss(cssPath, text))
            continue;
        processDefinedCss(definePath, text);
        sheet += QLatin1Char(' ') + text;
    }
    if (sheet.isEmpty() || !widget)
        return false;
    widget->setStyleSheet(sheet);
    return true;
}
