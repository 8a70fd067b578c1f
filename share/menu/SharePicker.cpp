#include "SharePicker.h"

#include "CoSys.h"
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
const QFileDevice::Permissions PrivateFolder = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

QStringList &writtenFiles()
{
    static QStringList files;
    return files;
}

QString text(const char *key)
{
    return QCoreApplication::translate("SharePicker", key);
}

bool makePrivateFolder(const QString &path)
{
    QFileInfo info(path);
    if (info.isSymLink() || (info.exists() && !info.isDir()))
        return false;
    if (!info.exists() && !QDir().mkpath(path))
        return false;
    return QFile::setPermissions(path, PrivateFolder);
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

QString SharePicker::fileNameFor(const QString &name)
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
        clean.append(c);
    }
    while (clean.startsWith(QLatin1Char('.')))
        clean.remove(0, 1);
    clean = clean.trimmed();
    const int dot = clean.lastIndexOf(QLatin1Char('.'));
    if (dot > 0)
        clean.truncate(dot);
    const QString suffix = QStringLiteral(".png");
    clean.truncate(MaxNameLength - suffix.size());
    clean = clean.trimmed();
    if (clean.isEmpty())
        return QStringLiteral("image.png");
    return clean + suffix;
}

QString SharePicker::writeImage(const QImage &image, const QString &name)
{
    if (image.isNull())
        return QString();
    const QString dir = folder();
    if (dir.isEmpty())
        return QString();
    const QString fileName = fileNameFor(name);
    const QString base = fileName.left(fileName.size() - 4);
    for (int n = 1; n <= MaxNumberedNames; ++n) {
        const QString path =
            dir + QLatin1Char('/') + (n == 1 ? fileName : QStringLiteral("%1-%2.png").arg(base).arg(n));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (file.exists())
                continue;
            return QString();
        }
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
    return QString();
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
        QObject::connect(mail, &QAction::triggered, [paths] { CoSys::openEmailClient(QString(), QString(), paths); });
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
