/*
 * Asks for image files and remembers the folder they came from. All three entry points end in
 * askOpenImageFiles, which reads the stored folder, runs the dialog and stores the new folder when
 * something was chosen.
 */
#include "OpenUtils.h"

#include "CoConfig.h"
#include "CoStandardPaths.h"
#include "FS.h"
#include "IMGImage.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QTimer>

namespace {

const char kOpenPathKey[] = "Common/OpenPath";

QStringList askOpenImageFiles(QWidget *parent, bool multiple)
{
    QString folder = CoConfig::stringValue(QLatin1String(kOpenPathKey), QString());
    if (folder.isEmpty())
        folder = CoStandardPaths::pictures();
    QString filter = IMG::Image::fileDialogOpenFilter(IMG::Image::formatList(false), QList<QString>());
    const QString start = folder + QStringLiteral("/*.*");
    QStringList files;
    if (multiple) {
        files = QFileDialog::getOpenFileNames(parent, QString(), start, filter, &filter);
    } else {
        const QString file = QFileDialog::getOpenFileName(parent, QString(), start, filter, &filter);
        if (!file.isEmpty())
            files << file;
    }
    // Leaving here on a cancelled dialog keeps the stored folder and guards first() below.
    if (files.isEmpty())
        return files;
    const QString chosen = QFileInfo(files.first()).absolutePath();
    if (!chosen.isEmpty() && !FS::isBundlePath(chosen))
        CoConfig::setValue(QLatin1String(kOpenPathKey), chosen);
    return files;
}

} // namespace

void OpenUtils::openImageFilesLater(QWidget *parent, const std::function<void(const QStringList &)> &load)
{
    const QStringList files = getOpenImageFileNames(parent);
    if (files.isEmpty())
        return;
    // Both captures are copies, since the locals are gone when the timer fires. The parent as
    // context drops the call if it is destroyed first.
    QTimer::singleShot(100, parent, [files, load] { load(files); });
}

QStringList OpenUtils::getOpenImageFileNames(QWidget *parent)
{
    return askOpenImageFiles(parent, true);
}

QString OpenUtils::getOpenImageFileName(QWidget *parent)
{
    // value(0) gives an empty string for an empty list.
    return askOpenImageFiles(parent, false).value(0);
}
