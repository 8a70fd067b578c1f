#include "SaveUtils.h"

#include "CoConfig.h"
#include "CoQuestion.h"
#include "CoSaveFailure.h"
#include "CoStandardPaths.h"
#include "FS.h"
#include "IMGImage.h"
#include "JpegQualityDialog.h"
#include "ShowInFinderDialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QRegularExpression>

namespace {

const QString ReplacementFormat = QStringLiteral("jpeg");

SaveUtils::SaveDialog gSaveDialog;
SaveUtils::ReplaceQuestion gReplaceQuestion;

// An extension a filter entry lists, "*.ext", with ext captured.
const QRegularExpression &extensionPattern()
{
    static const QRegularExpression pattern(QStringLiteral("\\*\\.([A-Za-z0-9_]+)"));
    return pattern;
}

// The extension a bare name gets with filter entry chosen: the request's default
// for the proposed entry (or when the entry names none), else the entry's first
// "*.ext" pattern.
QString suffixForFilter(const SaveUtils::SaveDialogRequest &request, const QString &chosen)
{
    const QString proposed = request.selectedFilter.isEmpty()
                                 ? request.filter.section(QStringLiteral(";;"), 0, 0)
                                 : request.selectedFilter;
    if (chosen.isEmpty() || chosen == proposed)
        return request.defaultSuffix;
    const QRegularExpressionMatch match = extensionPattern().match(chosen);
    return match.hasMatch() ? match.captured(1) : request.defaultSuffix;
}

// The entry of filter that lists the extension of path's name (as "*.ext", in any
// case), or empty when none does.
QString entryOfExtension(const QString &filter, const QString &path)
{
    const QString extension = QFileInfo(path).suffix();
    if (extension.isEmpty())
        return QString();
    for (const QString &entry : filter.split(QStringLiteral(";;"))) {
        QRegularExpressionMatchIterator patterns = extensionPattern().globalMatch(entry);
        while (patterns.hasNext()) {
            if (patterns.next().captured(1).compare(extension, Qt::CaseInsensitive) == 0)
                return entry;
        }
    }
    return QString();
}

// Runs the dialog; request.selectedFilter comes back as the entry chosen. With
// original (the request as its caller made it), the dialog's own default suffix
// follows the entry, so that a name typed bare comes back with its extension;
// without, every entry takes defaultSuffix. The dialog asks nothing about an
// existing file: its own question takes a bare letter, so the callers ask theirs.
QString runSaveDialog(SaveUtils::SaveDialogRequest &request, const SaveUtils::SaveDialogRequest *original)
{
    if (gSaveDialog)
        return gSaveDialog(request);
    QFileDialog dialog(request.parent, request.caption, request.path, request.filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    if (!request.selectedFilter.isEmpty())
        dialog.selectNameFilter(request.selectedFilter);
    if (original) {
        dialog.setDefaultSuffix(suffixForFilter(*original, request.selectedFilter));
        const SaveUtils::SaveDialogRequest proposed = *original;
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, proposed](const QString &entry) {
            dialog.setDefaultSuffix(suffixForFilter(proposed, entry));
        });
    } else {
        dialog.setDefaultSuffix(request.defaultSuffix);
    }
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    if (!request.filter.isEmpty())
        request.selectedFilter = dialog.selectedNameFilter();
    return dialog.selectedFiles().value(0);
}

bool askReplace(QWidget *parent, const QString &caption, const QString &path)
{
    if (gReplaceQuestion)
        return gReplaceQuestion(parent, caption, path);
    return CoQuestion::confirmReplace(parent, caption, path);
}

// The format of the path's extension, or the replacement format with its
// extension added to the path when the extension is not of a writable format.
QString writableFormat(QString &path)
{
    const QString format = IMG::Image::formatFromFilePath(path);
    if (IMG::Image::isWritableFormat(format))
        return format;
    path += QLatin1Char('.') + IMG::Image::extensionFromFormat(ReplacementFormat);
    return ReplacementFormat;
}

// The path the image save dialog proposes, and the format of its extension.
QString imageProposal(const QString &folder, const QString &fileName, const QString &nameSuffix,
                      QString &proposedFormat)
{
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString base = dot < 0 ? fileName : fileName.left(dot);
    QString extension = dot < 0 ? QString() : fileName.mid(dot + 1);
    proposedFormat = IMG::Image::formatFromExtension(extension);
    if (!IMG::Image::isWritableFormat(proposedFormat)) {
        proposedFormat = ReplacementFormat;
        extension = IMG::Image::extensionFromFormat(ReplacementFormat);
    }
    const QString dir = folder.isEmpty() ? CoStandardPaths::pictures() : folder;
    return dir + QLatin1Char('/') + base + nameSuffix + QLatin1Char('.') + extension;
}

constexpr int kMaxNumberedNames = 1000;

} // namespace

QString SaveUtils::proposedImagePath(const QString &folder, const QString &fileName, const QString &nameSuffix)
{
    QString format;
    return imageProposal(folder, fileName, nameSuffix, format);
}

QString SaveUtils::freeName(const QString &name, const std::function<QString(const QString &name)> &pathOf)
{
    QString candidate = name;
    for (int i = 0; i < kMaxNumberedNames; ++i) {
        if (!FS::itemExists(pathOf(candidate)))
            return candidate;
        candidate = FS::numberedCopyName(name, i);
    }
    return name;
}

QString SaveUtils::freeImageName(const QString &folder, const QString &name)
{
    return freeName(name, [&folder](const QString &candidate) {
        QString path;
        QString format;
        fixSaveImageFileName(folder, candidate, path, format);
        return path;
    });
}

bool SaveUtils::getSaveImageFileName(QWidget *parent, const QString &caption, const QString &folder,
                                     const QString &fileName, const QString &nameSuffix, QString &path,
                                     QString &format)
{
    QString proposedFormat;
    SaveDialogRequest request;
    request.parent = parent;
    request.caption = caption;
    request.path = imageProposal(folder, fileName, nameSuffix, proposedFormat);
    request.filter = IMG::Image::fileDialogSaveFilter(IMG::Image::formatList(true), proposedFormat);
    request.selectedFilter = IMG::Image::fileDialogFilter(proposedFormat);
    request.defaultSuffix = IMG::Image::extensionFromFormat(ReplacementFormat);

    for (;;) {
        SaveDialogRequest asked = request;
        const QString answer = runSaveDialog(asked, nullptr);
        if (answer.isEmpty())
            return false;
        QString result = answer;
        const QString resultFormat = writableFormat(result);
        if (QFileInfo::exists(result) && !askReplace(parent, caption, result)) {
            request.path = answer;
            continue;
        }
        path = result;
        format = resultFormat;
        return true;
    }
}

void SaveUtils::fixSaveImageFileName(const QString &folder, const QString &fileName, QString &path, QString &format)
{
    QString name = fileName;
    format = writableFormat(name);
    path = folder + QLatin1Char('/') + name;
}

QString SaveUtils::withExtension(const QString &path, const QString &extension)
{
    if (path.isEmpty() || extension.isEmpty()
        || QFileInfo(path).suffix().compare(extension, Qt::CaseInsensitive) == 0)
        return path;
    return path + QLatin1Char('.') + extension;
}

QString SaveUtils::getSaveFileName(const SaveDialogRequest &request, QString *chosenFilter)
{
    SaveDialogRequest asked = request;
    for (;;) {
        const QString answer = runSaveDialog(asked, &request);
        // A name typed with the extension of one of the entries is a file of that
        // type, whichever entry was chosen; any other name gets the chosen entry's.
        const QString typedEntry = entryOfExtension(request.filter, answer);
        if (!typedEntry.isEmpty())
            asked.selectedFilter = typedEntry;
        const QString path = typedEntry.isEmpty()
                                 ? withExtension(answer, suffixForFilter(request, asked.selectedFilter))
                                 : answer;
        if (!QFileInfo::exists(path) || askReplace(request.parent, request.caption, path)) {
            if (chosenFilter && !path.isEmpty())
                *chosenFilter = asked.selectedFilter;
            return path;
        }
        asked.path = answer;
    }
}

bool SaveUtils::confirmReplace(QWidget *parent, const QString &caption, const QString &path)
{
    return askReplace(parent, caption, path);
}

void SaveUtils::setSaveDialogForTesting(SaveDialog dialog)
{
    gSaveDialog = std::move(dialog);
}

void SaveUtils::setReplaceQuestionForTesting(ReplaceQuestion question)
{
    gReplaceQuestion = std::move(question);
}

bool SaveUtils::writeImageAskingQuality(QWidget *parent, QWidget *noticeParent, const QImage &image,
                                        const QString &path, const QString &format, const QString &qualityKey)
{
    int quality = -1;
    if (!image.isNull() && format == QLatin1String("jpeg")) {
        JpegQualityDialog dialog(parent);
        // A stored quality outside 1..100 is not offered.
        const int stored = CoConfig::intValue(qualityKey, 95);
        dialog.setQuality(stored >= 1 && stored <= 100 ? stored : 95);
        dialog.setImage(image);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        quality = dialog.quality();
        CoConfig::setValue(qualityKey, quality);
    }
    QString target = path;
    QString targetFormat = format;
    for (;;) {
        FS::clearWriteFailure();
        // A picture too large to hold is reported as a failure, never written blank.
        if (!image.isNull() && IMG::Image(image).writeFile(target, targetFormat, quality)) {
            auto *notice = new ShowInFinderDialog(target, noticeParent);
            notice->exec();
            notice->deleteLater();
            return true;
        }
        const FS::WriteFailure failure = FS::writeFailureOf(target);
        if (image.isNull() || failure.reason == FS::WriteFailure::None) {
            QMessageBox box(QMessageBox::NoIcon, QString(), QObject::tr("msg/failedtosave"), QMessageBox::Ok, parent);
            box.exec();
            return false;
        }
        // The file could not be written there: the user is told why, and may save the
        // picture under another name.
        const QFileInfo info(target);
        if (!CoSaveFailure::tell(parent, FS::writeFailureText(failure), QObject::tr("save/saveas"))
            || !getSaveImageFileName(parent, QObject::tr("save/saveas"), info.absolutePath(), info.fileName(),
                                     QString(), target, targetFormat))
            return false;
        if (targetFormat != QLatin1String("jpeg"))
            quality = -1;
    }
}
