#include "SharePicker.h"

#include "CoSys.h"
#include "FS.h"
#include "FSPathInfo.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QMenu>
#include <QStandardPaths>

namespace {

constexpr int MaxNameLength = 100;
constexpr int MaxNumberedNames = 10000;

QStringList &writtenFiles()
{
    static QStringList files;
    return files;
}

QString text(const char *key)
{
    return QCoreApplication::translate("SharePicker", key);
}

// Never a folder that a link in the shared runtime folder leads to.
bool makePrivateFolder(const QString &path)
{
    return !QFileInfo(path).isSymLink() && FS::makePrivateFolder(path);
}

} // namespace

void SharePicker::install()
{
    CoSys::setShareHandler({[](const QImage &image) { return shareImage(image); }, &SharePicker::shareFiles});
    static bool cleanup = false;
    if (!cleanup && QCoreApplication::instance()) {
        cleanup = true;
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, &SharePicker::removeWrittenFiles);
    }
}

QString SharePicker::folder()
{
    QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        return QString();
    const QString app = runtime + QStringLiteral("/lumivandrax");
    const QString share = app + QStringLiteral("/share");
    if (!makePrivateFolder(app) || !makePrivateFolder(share))
        return QString();
    return share;
}

namespace {

// A plain name from outside text: its last path component without control characters,
// with every character that a mail program's attachment list, a shell or an option
// parser could read (commas, quotes, ...) made "_", without leading dots, dashes or
// blanks, the stem cut so that stem and suffix take at most 100 characters. Empty
// when nothing is left of the stem.
QString cleanFileName(const QString &name, const QString &newSuffix)
{
    QString base = name;
    const int slash = std::max(base.lastIndexOf(QLatin1Char('/')), base.lastIndexOf(QLatin1Char('\\')));
    if (slash >= 0)
        base = base.mid(slash + 1);
    QString clean;
    clean.reserve(base.size());
    for (const QChar c : qAsConst(base)) {
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format || c.isSurrogate())
            continue;
        const bool plain = c.isLetterOrNumber() || c == QLatin1Char(' ') || c == QLatin1Char('.')
                           || c == QLatin1Char('_') || c == QLatin1Char('-') || c == QLatin1Char('+')
                           || c == QLatin1Char('(') || c == QLatin1Char(')');
        clean.append(plain ? c : QLatin1Char('_'));
    }
    auto trimLead = [](QString &text) {
        int i = 0;
        while (i < text.size() && (text.at(i) == QLatin1Char('.') || text.at(i) == QLatin1Char('-') || text.at(i).isSpace()))
            ++i;
        text.remove(0, i);
        text = text.trimmed();
    };
    trimLead(clean);
    QString suffix = newSuffix;
    const int dot = clean.lastIndexOf(QLatin1Char('.'));
    if (dot > 0) {
        if (suffix.isNull())
            suffix = clean.mid(dot).left(16);
        clean.truncate(dot);
    }
    clean.truncate(MaxNameLength - suffix.size());
    clean = clean.trimmed();
    if (clean.isEmpty())
        return QString();
    return clean + suffix;
}

// Opens a new file in dir under fileName, or under "stem-2.suffix", "stem-3.suffix"
// ... when it is taken; never replaces a file. The path, or empty.
QString createNewFile(const QString &dir, const QString &fileName, QFile &file)
{
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot > 0 ? fileName.left(dot) : fileName;
    const QString suffix = dot > 0 ? fileName.mid(dot) : QString();
    for (int n = 1; n <= MaxNumberedNames; ++n) {
        const QString path =
            dir + QLatin1Char('/') + (n == 1 ? fileName : QStringLiteral("%1-%2%3").arg(stem).arg(n).arg(suffix));
        file.setFileName(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return path;
        if (!file.exists())
            return QString();
    }
    return QString();
}

} // namespace

QString SharePicker::fileNameFor(const QString &name)
{
    const QString clean = cleanFileName(name, QStringLiteral(".png"));
    return clean.isEmpty() ? QStringLiteral("image.png") : clean;
}

QString SharePicker::attachmentNameFor(const QString &path)
{
    const QString clean = cleanFileName(path, QString());
    return clean.isEmpty() ? QStringLiteral("attachment") : clean;
}

QString SharePicker::writeImage(const QImage &image, const QString &name)
{
    if (image.isNull())
        return QString();
    const QString dir = folder();
    if (dir.isEmpty())
        return QString();
    QFile file;
    const QString path = createNewFile(dir, fileNameFor(name), file);
    if (path.isEmpty())
        return QString();
    QImageWriter writer(&file, "png");
    // The fastest zlib level: a shared picture is written while the user waits for
    // the menu, and it is sent once.
    writer.setQuality(90);
    if (!writer.write(image)) {
        file.remove();
        return QString();
    }
    file.close();
    writtenFiles() << path;
    return path;
}

QString SharePicker::copyForMail(const QString &path)
{
    const QString dir = folder();
    QFile source(path);
    if (dir.isEmpty() || !QFileInfo(path).isFile() || !source.open(QIODevice::ReadOnly))
        return QString();
    QFile copy;
    const QString target = createNewFile(dir, attachmentNameFor(path), copy);
    if (target.isEmpty())
        return QString();
    copy.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    writtenFiles() << target;
    QByteArray buffer;
    while (!source.atEnd()) {
        buffer = source.read(1 << 20);
        if (buffer.isEmpty() || copy.write(buffer) != buffer.size()) {
            copy.remove();
            writtenFiles().removeAll(target);
            return QString();
        }
    }
    if (!copy.flush()) {
        copy.remove();
        writtenFiles().removeAll(target);
        return QString();
    }
    return target;
}

void SharePicker::mailFiles(const QStringList &paths)
{
    // A mail program may take its attachments as one list with commas and quotes
    // (xdg-email hands them on so): each goes as a copy under a plain name in the
    // private folder, so that no name can add another file to the message.
    const QString dir = folder();
    QStringList copies;
    for (const QString &path : paths) {
        // A picture this menu wrote already lies there under a plain name.
        const QFileInfo info(path);
        if (!dir.isEmpty() && info.absolutePath() == dir && attachmentNameFor(path) == info.fileName()) {
            copies << path;
            continue;
        }
        const QString copy = copyForMail(path);
        if (copy.isEmpty()) {
            FS::showErrorBox(text("share/emailattachfailed"));
            return;
        }
        copies << copy;
    }
    CoSys::openEmailClient(QString(), QString(), copies);
}

void SharePicker::removeWrittenFiles()
{
    for (const QString &path : qAsConst(writtenFiles()))
        QFile::remove(path);
    writtenFiles().clear();
}

QMenu *SharePicker::createMenu(const QStringList &paths, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("shareMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (!QStandardPaths::findExecutable(QStringLiteral("xdg-email")).isEmpty()) {
        QAction *mail = menu->addAction(text("share/email"));
        mail->setObjectName(QStringLiteral("emailAction"));
        QObject::connect(mail, &QAction::triggered, [paths] { mailFiles(paths); });
    }
    QAction *reveal = menu->addAction(text("share/showinfilemanager"));
    reveal->setObjectName(QStringLiteral("showInFileManagerAction"));
    const QString first = paths.value(0);
    QObject::connect(reveal, &QAction::triggered, [first] { CoSys::openFinder(FS::PathInfo::fromPath(first)); });
    return menu;
}

bool SharePicker::shareFiles(const QStringList &paths)
{
    QWidget *window = QApplication::activeWindow();
    if (paths.isEmpty() || !window)
        return false;
    QStringList files;
    files.reserve(paths.size());
    for (const QString &path : paths)
        files << QFileInfo(path).absoluteFilePath();
    QMenu *menu = createMenu(files, window);
    menu->popup(QCursor::pos());
    return true;
}

bool SharePicker::shareImage(const QImage &image, const QString &name)
{
    if (image.isNull() || !QApplication::activeWindow())
        return false;
    const QString path = writeImage(image, name);
    if (path.isEmpty())
        return false;
    return shareFiles({path});
}
