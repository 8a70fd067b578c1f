/*
 * Turns one source file into one answer: process() reads, names, converts and writes an image, and
 * every way out of it ends in emitProcessed(), which builds the HTML log line and the code. Its
 * steps run from checks that change nothing on disk, through creating the folder and the
 * subclass's pixel work, to the write itself. Subclasses steer it through the virtual hooks, while
 * the option objects in the parameters supply folder, name and output settings. start() and
 * finish() bracket the run and share the thread environment handle.
 */
#include "BatchWorker.h"

#include "CoSys.h"
#include "FS.h"
#include "FilterProcessor.h"
#include "IMGImage.h"
#include "IMGLoadReport.h"
#include "SaveLocationConfig.h"
#include "SaveNameConfig.h"
#include "SaveOptionConfig.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Indexed by the Error number, so the order must follow that enum: Read is 7 and finds
// "error/read" at index 7. Entry 0 is null because NoError has no text. The entries are only
// marked for translation here; makeResultMessage() passes them to tr().
const char *const kErrorKeys[] = {
    nullptr,
    QT_TRANSLATE_NOOP("BatchWorker", "error/invalidparameters"),
    QT_TRANSLATE_NOOP("BatchWorker", "error/nosource"),
    QT_TRANSLATE_NOOP("BatchWorker", "error/destinationexists"),
    QT_TRANSLATE_NOOP("BatchWorker", "error/invaliddestinationpath"),
    QT_TRANSLATE_NOOP("BatchWorker", "error/mkdir"),
    QT_TRANSLATE_NOOP("BatchWorker", "error/backup"),
    QT_TRANSLATE_NOOP("BatchWorker", "error/read"),
    QT_TRANSLATE_NOOP("BatchWorker", "status/failed"),
    QT_TRANSLATE_NOOP("BatchWorker", "error/write"),
    QT_TRANSLATE_NOOP("BatchWorker", "error/unsupportedformat"),
    QT_TRANSLATE_NOOP("BatchWorker", "error/damagedsource"),
    QT_TRANSLATE_NOOP("BatchWorker", "error/fieldnotwritten"),
};
// The bound makeResultMessage() checks before indexing, so a number past the table gives an empty
// text instead of a read beyond its end.
constexpr int kErrorCount = int(sizeof(kErrorKeys) / sizeof(kErrorKeys[0]));

const QString kGrey = QStringLiteral("#999999");
// The font element opened here is closed by pathLine() after the second name, so arrow and
// destination are both grey. It is built from kGrey, which must stay above it, since globals of
// one file are initialised from top to bottom.
const QString kArrow = QStringLiteral("<font color=\"%1\"> -> ").arg(kGrey);

// A name or path as HTML text; most need no escape and are taken as they are.
QString escaped(const QString &text)
{
    for (const QChar c : text) {
        if (c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char('&') || c == QLatin1Char('"'))
            return text.toHtmlEscaped();
    }
    return text;
}

// Absolute, with no empty, "." or ".." part and no slash at the end: the form in
// which the batch dialogs hand over their paths.
bool isCleanAbsolute(const QString &path)
{
    const int n = path.size();
    // The root "/" has one character and leaves here as well. Ruling out a slash at the end also
    // means that at least one character follows each slash met in the loop, so part[0] can be
    // read.
    if (n < 2 || path.at(0) != QLatin1Char('/') || path.at(n - 1) == QLatin1Char('/'))
        return false;
    const QChar *d = path.constData();
    for (int i = 0; i < n; ++i) {
        if (d[i] != QLatin1Char('/'))
            continue;
        // The part after this slash: not empty (a slash follows here or the path ends
        // with it, ruled out above), not "." and not "..".
        const QChar *part = d + i + 1;
        const int left = n - i - 1;
        if (part[0] == QLatin1Char('/'))
            return false;
        // With one character left the path ends in "."; otherwise part[1] exists and tells
        // "/a/./b" from a hidden name such as "/a/.b", which passes.
        if (part[0] == QLatin1Char('.') && (left == 1 || part[1] == QLatin1Char('/')))
            return false;
        // The same for "..": in "/a/..b" three characters are left and part[2] is "b", so it is an
        // ordinary name.
        if (part[0] == QLatin1Char('.') && left >= 2 && part[1] == QLatin1Char('.')
            && (left == 2 || part[2] == QLatin1Char('/')))
            return false;
    }
    return true;
}

} // namespace

BatchWorker::BatchWorker(QObject *parent) : QObject(parent) {}

BatchWorker::~BatchWorker() = default;

bool BatchWorker::isPlainFileName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
           && !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

QString BatchWorker::absoluteCleanPath(const QString &path)
{
    // The quick check looks at characters alone. A path that starts with a drive letter fails it
    // and takes the second way.
    return isCleanAbsolute(path) ? path : QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

void BatchWorker::splitPath(const QString &path, QString *folder, QString *name)
{
    if (isCleanAbsolute(path)) {
        // For "/photo.jpg" the slash is at 0 and left(0) would be empty, hence the fixed "/";
        // "/a/b.jpg" gives "/a" and "b.jpg".
        const int slash = path.lastIndexOf(QLatin1Char('/'));
        *folder = slash == 0 ? QStringLiteral("/") : path.left(slash);
        *name = path.mid(slash + 1);
        return;
    }
    const QFileInfo info(path);
    *folder = info.absolutePath();
    *name = info.fileName();
}

bool BatchWorker::canRestore() const
{
    return false;
}

bool BatchWorker::shouldUpdateThumbnail() const
{
    return true;
}

void BatchWorker::setFilterProcessor(FilterProcessor *processor)
{
    mFilterProcessor = processor;
}

FilterProcessor *BatchWorker::filterProcessor() const
{
    return mFilterProcessor;
}

void BatchWorker::cancelFilterProcessor()
{
    // The pointer is read without a lock from the dialog's thread, so it must not be replaced
    // while a run is going on.
    if (mFilterProcessor)
        mFilterProcessor->cancel();
}

void BatchWorker::start()
{
    // finish() hands this back to CoSys; a subclass that overrides either of the two has to call
    // the base's version too.
    mThreadEnv = CoSys::initThreadEnv();
}

void BatchWorker::finish()
{
    CoSys::finishThreadEnv(mThreadEnv);
    mThreadEnv = nullptr;
}

void BatchWorker::restore(const QString &srcFilePath, const QString &dstFilePath)
{
    // The base cannot undo anything, in line with canRestore(), but it still answers, so the
    // caller gets a signal for its request.
    emitRestored(srcFilePath, dstFilePath, false);
}

void BatchWorker::filterProcessorFinished(const QImage &, bool) {}

bool BatchWorker::skipIfSameFile() const
{
    return false;
}

int BatchWorker::processFormat(const QVariantMap &, const QString &srcFormat, QString &format, QString &extension)
{
    format = srcFormat;
    extension.clear();
    return 0;
}

int BatchWorker::processImage(IMG::Image &, const QVariantMap &)
{
    return 0;
}

IMG::Image BatchWorker::readSource(const QString &src, const QVariantMap &, qint64 *captureTime)
{
    IMG::Image image(src);
    // A capture time before 1970 is negative and is raised to 0, so it counts as unknown, just
    // like a missing one.
    const QDateTime captured = image.exif().dateTime();
    *captureTime = captured.isValid() ? qMax<qint64>(0, captured.toSecsSinceEpoch()) : 0;
    return image;
}

void *BatchWorker::optionPointer(const QVariantMap &parameters, const QString &key)
{
    const QVariant value = parameters.value(key);
    if (!value.isValid())
        return nullptr;
    if (value.userType() == QMetaType::VoidStar)
        return value.value<void *>();
    // convert() changes the variant in place, so it works on a copy.
    QVariant converted = value;
    // Only what converts to a pointer counts; anything else lends no option object.
    if (!converted.convert(QMetaType::VoidStar))
        return nullptr;
    return converted.value<void *>();
}

QString BatchWorker::upperExtension(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    // Only the file name is searched, so a dot in a folder's name does not count. "a.tar.gz" gives
    // "GZ", and a name ending in a dot gives an empty text.
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1).toUpper();
}

void BatchWorker::process(const QString &src, const QVariantMap &parameters)
{
    // Nothing checks the type behind a void pointer: each key must hold a pointer to exactly this
    // class, and the object must live through the request. The name option is also changed here,
    // as its serial number advances.
    auto *location = static_cast<SaveLocationConfig *>(optionPointer(parameters, QStringLiteral("locationConfig")));
    auto *naming = static_cast<SaveNameConfig *>(optionPointer(parameters, QStringLiteral("nameConfig")));
    auto *option = static_cast<SaveOptionConfig *>(optionPointer(parameters, QStringLiteral("optionConfig")));
    if (!location || !naming || !option) {
        emitProcessed(src, QString(), Failed, InvalidParameters);
        return;
    }
    const QFileInfo srcInfo(src);
    if (!srcInfo.exists()) {
        emitProcessed(src, QString(), Failed, NoSource);
        return;
    }
    qint64 captureTime = 0;
    IMG::Image image = readSource(src, parameters, &captureTime);
    // What the output over the source itself binds to: the file read, as it was read.
    FS::FileIdentity read;
    const bool readKnown = image.sourceFile(&read);
    if (image.isNull()) {
        emit readFailed(src, IMG::readFailureText(src, image.isDamaged(), false));
        emitProcessed(src, QString(), Failed, Read);
        return;
    }
    // A damaged source would come out as a normal-looking file with made-up parts.
    const bool damaged = image.isDamaged();
    const bool writeDamaged = parameters.value(QStringLiteral("damagedSources")).toString() == QLatin1String("write");
    if (damaged && !writeDamaged) {
        emitProcessed(src, QString(), Skipped, DamagedSource);
        return;
    }
    // Sent along with a successful result, so a damaged source that was written is still reported.
    // Written with DamagedSource makes the code 11 | 1 << 16 = 65547, from which resultOf() gets 1
    // and errorOf() 11.
    const int writtenError = damaged ? int(DamagedSource) : int(NoError);
    // Kept from before processImage(), which may replace the pixels; it is put back below unless
    // the option sets a resolution of its own.
    const QPoint srcDpi = image.dpi();
    // Read before anything is written, because an overwrite of the source would change them;
    // keepTimes() sets them on the output afterwards.
    qint64 created = 0;
    qint64 modified = 0;
    if (!FS::getFileTime(src, created, modified)) {
        emitProcessed(src, QString(), Failed, Read);
        return;
    }

    const QString folder = location->apply(srcInfo.absolutePath());
    const QFileInfo folderInfo(folder);
    const bool folderThere = FS::itemExists(folder);
    // A symbolic link is refused even when it leads to a folder, and so is a plain file of that
    // name. A folder that does not exist yet is fine and is made further down.
    if (folderThere && (folderInfo.isSymLink() || !folderInfo.isDir())) {
        emitProcessed(src, QString(), Failed, InvalidDestinationPath);
        return;
    }

    QString format;
    QString extension;
    const int formatError = processFormat(parameters, image.format(), format, extension);
    // Runs a second time when the format falls back to JPEG, as the extension is part of the name.
    // Where no creation time is known (0 or less), the modification time takes its place.
    auto destinationFor = [&](const QString &ext, QString *name) {
        *name = naming->apply(srcInfo.fileName(), ext, created > 0 ? created : modified, captureTime);
        return folder + QLatin1Char('/') + *name;
    };
    QString name;
    QString dst = destinationFor(extension, &name);
    // Checked only once the destination has a name, so that the log line can show where the file
    // would have gone.
    if (formatError != 0) {
        emitProcessed(src, dst, Failed, formatError);
        return;
    }
    bool toJpeg = false;
    // A format that cannot be written has two outcomes: with toJpeg set the image goes out as JPEG
    // under a newly computed name, otherwise it fails and the source's extension goes into the
    // message.
    if (!IMG::Image::isWritableFormat(format, &toJpeg)) {
        if (!toJpeg) {
            emitProcessed(src, dst, Failed, UnsupportedFormat, upperExtension(src));
            return;
        }
        format = QStringLiteral("jpeg");
        dst = destinationFor(IMG::Image::extensionFromFormat(format), &name);
    }
    // A rule may compute a name that is no file name at all; nothing is touched then.
    if (!isPlainFileName(name)) {
        emitProcessed(src, QString(), Failed, InvalidParameters);
        return;
    }
    // mkdir() makes only the last folder of the path, so a missing parent ends in MakeFolder.
    // Coming after the name check, it leaves no empty folder behind for a bad name.
    if (!folderThere && !QDir().mkdir(folder)) {
        emitProcessed(src, QString(), Failed, MakeFolder);
        return;
    }

    const QFileInfo dstInfo(dst);
    // canonicalFilePath() follows links, so a link to the source counts as the source. It is empty
    // for a file that does not exist, hence the test for existence first.
    if (dstInfo.exists() && skipIfSameFile() && dstInfo.canonicalFilePath() == srcInfo.canonicalFilePath()) {
        naming->increaseSerialNumber();
        emitProcessed(src, dst, Skipped, NoError);
        return;
    }
    // Comes after the same-file check, so a file skipped there costs no pixel work.
    const int imageError = processImage(image, parameters);
    if (imageError != 0) {
        emitProcessed(src, dst, Failed, imageError);
        return;
    }

    // The quality option counts for JPEG alone; every other format gets -1.
    const int quality = format == QLatin1String("jpeg") ? option->jpegQuality : -1;
    if (!option->keepExif)
        image.setExif(IMG::Exif());
    // Set after the metadata was cleared and the pixels changed, so neither of those steps has the
    // last word on the resolution.
    if (option->dpiEnabled)
        image.setDpi(option->dpi, option->dpi);
    else
        image.setDpi(srcDpi);

    auto keepTimes = [&] {
        if (option->keepFileTime)
            FS::setFileTime(dst, created, modified);
    };
    // Used twice: when the destination is there before the write, and when it turns up during it.
    // A missing or unknown overwriteMode fails with DestinationExists and leaves the file alone.
    auto answerExisting = [&] {
        const QString mode = parameters.value(QStringLiteral("overwriteMode")).toString();
        if (mode == QLatin1String("skip")) {
            naming->increaseSerialNumber();
            emitProcessed(src, dst, Skipped, NoError);
        } else if (mode == QLatin1String("overwrite")) {
            // Written beside the destination, private until it has the mode of the
            // file it replaces, synced and renamed over that name: a photo only its
            // owner may read stays so, and a failure leaves it as it was. Over the
            // source itself, only while its name still shows the file read, as it
            // was read: nothing another user put there since is written.
            QByteArray bytes;
            // Forgets failures of earlier writes on this thread, so that the reason
            // emitWriteFailed() looks up belongs to this file.
            FS::clearWriteFailure();
            const bool overSource = readKnown && QFileInfo(dst).absoluteFilePath() == srcInfo.absoluteFilePath();
            if (!image.writeMem(bytes, format, quality)
                || !(overSource ? FS::replaceFile(dst, read, bytes) : FS::replaceName(dst, bytes))) {
                emitWriteFailed(src, dst);
                return;
            }
            keepTimes();
            naming->increaseSerialNumber();
            emitProcessed(src, dst, Overwritten, writtenError);
        } else {
            emitProcessed(src, dst, Failed, DestinationExists);
        }
    };

    if (FS::itemExists(dst)) {
        answerExisting();
        return;
    }
    // Written beside the destination and renamed only while the name is free: a
    // failed write leaves nothing, a file that appeared meanwhile is not replaced.
    FS::clearWriteFailure();
    if (!image.writeFile(dst, format, quality, false)) {
        // A destination that is there now appeared after the check above, so the overwrite mode
        // decides after all; without one it is a real write failure.
        if (FS::itemExists(dst))
            answerExisting();
        else
            emitWriteFailed(src, dst);
        return;
    }
    keepTimes();
    // The number advances for a file written, overwritten or skipped. After a failure it stays,
    // and the next file is offered the same one.
    naming->increaseSerialNumber();
    emitProcessed(src, dst, Written, writtenError);
}

QString BatchWorker::makeResultMessage(int result, int error, const QVariant &data) const
{
    // Tested before the results, because this error can come with Skipped, Written or Overwritten
    // and would otherwise be lost behind their plain texts.
    if (error == DamagedSource) {
        QString text = tr(kErrorKeys[DamagedSource]);
        if (result == Skipped)
            text += QStringLiteral(" (") + tr("status/skipped") + QLatin1Char(')');
        return QStringLiteral("<font color=\"red\">") + text + QStringLiteral("</font>");
    }
    if (result == Written)
        return QString();
    if (result == Skipped)
        return tr("status/skipped");
    if (result == Overwritten)
        return tr("filecopy/overwritten");
    QString text;
    if (error > 0 && error < kErrorCount) {
        text = tr(kErrorKeys[error]);
        if (error == UnsupportedFormat) {
            // The data comes from a file name and goes into HTML, so it has to be escaped.
            text += QStringLiteral(" (") + data.toString().toHtmlEscaped() + QLatin1Char(')');
        } else if (error == Write && !data.toString().isEmpty()) {
            // Why, as the file layer tells it, made a sentence of its own.
            QString reason = data.toString();
            // The branch's test for an empty text makes at(0) valid. A reason "disk full" is added
            // as "Disk full."
            reason[0] = reason.at(0).toUpper();
            text += QLatin1Char(' ') + reason.toHtmlEscaped() + QLatin1Char('.');
        }
        else if (error == FieldNotWritten)
            text += QStringLiteral(" (") + data.toStringList().join(QStringLiteral(", ")).toHtmlEscaped() + QLatin1Char(')');
    }
    return QStringLiteral("<font color=\"red\">") + text + QStringLiteral("</font>");
}

QString BatchWorker::pathLine(const QString &from, const QString &to)
{
    QString fromFolder, fromName, toFolder, toName;
    splitPath(from, &fromFolder, &fromName);
    splitPath(to, &toFolder, &toName);
    // Moving "/a/x.jpg" to "/a/y.png" reads "x.jpg -> y.png"; with different folders both sides
    // show the full path.
    const bool sameFolder = fromFolder == toFolder;
    const QString first = escaped(sameFolder ? fromName : QDir::toNativeSeparators(from));
    const QString second = escaped(sameFolder ? toName : QDir::toNativeSeparators(to));
    return first + kArrow + second + QStringLiteral("</font>");
}

void BatchWorker::emitProcessed(const QString &src, const QString &dst, int result, int error,
                                const QVariant &data)
{
    const QString message = makeResultMessage(result, error, data);
    QString line = dst.isEmpty() ? escaped(QFileInfo(src).fileName()) : pathLine(src, dst);
    if (!message.isEmpty())
        line += QStringLiteral(" [%1]").arg(message);
    // Stored before the signal goes out, so a directly connected slot that leads back to
    // lastCode() already sees this answer.
    mLastCode = makeCode(result, error);
    emit processed(src, dst, line, mLastCode);
}

void BatchWorker::emitProcessed(const QString &src, int result, int error, const QVariant &data)
{
    const QString message = makeResultMessage(result, error, data);
    QString line = escaped(QFileInfo(src).fileName());
    if (!message.isEmpty())
        line += QStringLiteral(" [%1]").arg(message);
    mLastCode = makeCode(result, error);
    // The source is named as its own destination, which tells receivers that the file was changed
    // in place.
    emit processed(src, src, line, mLastCode);
}

void BatchWorker::emitWriteFailed(const QString &src, const QString &dst, int fallback)
{
    emitWriteFailed(src, dst, fallback, FS::writeFailureOf(dst.isEmpty() ? src : dst));
}

void BatchWorker::emitWriteFailed(const QString &src, const QString &dst, int fallback,
                                  const FS::WriteFailure &failure)
{
    if (failure.reason == FS::WriteFailure::None) {
        if (dst.isEmpty())
            emitProcessed(src, Failed, fallback);
        else
            emitProcessed(src, dst, Failed, fallback);
        return;
    }
    emit writeFailed(src, dst.isEmpty() ? src : dst, FS::writeFailureText(failure));
    // The noted reason outranks the caller's fallback: the error is Write here, whatever fallback
    // says.
    if (dst.isEmpty())
        emitProcessed(src, Failed, Write, FS::writeFailureReason(failure));
    else
        emitProcessed(src, dst, Failed, Write, FS::writeFailureReason(failure));
}

void BatchWorker::emitRestored(const QString &src, const QString &dst, bool success)
{
    // The arguments are turned round on purpose: a restore leads from the destination back to the
    // source. The signal keeps the usual order.
    QString line = pathLine(dst, src);
    if (!success)
        line += QStringLiteral(" [<font color=\"red\">%1</font>]").arg(tr("status/failed"));
    emit restored(src, dst, line, success);
}
