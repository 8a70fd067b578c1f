#include "BatchExifWorker.h"

#include "IMGExif.h"

#include <QDateTime>
#include <QFileInfo>

namespace {

// Writes the metadata back, the file keeping its modification time.
bool writeKeepingTimes(IMG::Exif &exif, const QString &path)
{
    return FS::keepingFileTime(path, true, [&] { return exif.writeFile(path); });
}

// The Exif date form, from the value's own fields: a capture time is a wall-clock
// reading without a zone, whatever spec the value carries.
QString exifDateText(const QDateTime &value)
{
    return value.date().toString(QStringLiteral("yyyy:MM:dd")) + QLatin1Char(' ')
           + value.time().toString(QStringLiteral("HH:mm:ss"));
}

QString extensionOf(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1);
}

bool hasGps(const QString &path)
{
    const IMG::Exif exif(path);
    return exif.hasTag(IMG::Exif::TagGpsLatitudeRef) || exif.hasTag(IMG::Exif::TagGpsLatitude)
           || exif.hasTag(IMG::Exif::TagGpsLongitudeRef) || exif.hasTag(IMG::Exif::TagGpsLongitude);
}

// The edit of operations 3 to 5 on the metadata read from a file. Refuse: a tag of
// operation 3 cannot take its value (refused receives the tags); the file is then
// left as it is.
enum class Edit { Write, Skip, Fail, Refuse };
Edit editMetadata(int operation, const QVariantMap &parameters, IMG::Exif &exif, QList<int> *refused = nullptr)
{
    switch (operation) {
    case 3: {
        const QVariantMap data = parameters.value(QStringLiteral("data")).toMap();
        QList<int> notTaken;
        for (auto it = data.cbegin(); it != data.cend(); ++it) {
            const int key = IMG::Exif::keyOfId(it.key());
            if (key >= 0 && !exif.setValue(key, it.value()))
                notTaken << key;
        }
        if (refused)
            *refused = notTaken;
        return notTaken.isEmpty() ? Edit::Write : Edit::Refuse;
    }
    case 4: {
        const QDateTime value = parameters.value(QStringLiteral("_data")).toDateTime();
        if (!value.isValid())
            return Edit::Fail;
        const QString text = exifDateText(value);
        exif.setValue(IMG::Exif::TagDateTimeOriginal, text);
        exif.setValue(IMG::Exif::TagDateTimeDigitized, text);
        return Edit::Write;
    }
    case 5: {
        const int rating = parameters.value(QStringLiteral("data")).toInt();
        if (exif.value(IMG::Exif::TagRating).toInt() == rating)
            return Edit::Skip;
        exif.setValue(IMG::Exif::TagRating, rating);
        return Edit::Write;
    }
    default:
        return Edit::Fail;
    }
}

// The display names of tags, for the answer that names them.
QStringList tagNames(const QList<int> &keys)
{
    QStringList names;
    for (const int key : keys)
        names << IMG::Exif::nameOfKey(key);
    return names;
}

// What of a request its change depends on.
QVariantMap requestOf(const QVariantMap &parameters)
{
    QVariantMap request;
    for (const char *key : {"operation", "data", "_data"})
        request.insert(QLatin1String(key), parameters.value(QLatin1String(key)));
    return request;
}

} // namespace

BatchExifWorker::BatchExifWorker() = default;

bool BatchExifWorker::isSupportedExtension(int operation, const QString &extension)
{
    const QString ext = extension.toLower();
    if (ext == QLatin1String("jpg") || ext == QLatin1String("jpeg") || ext == QLatin1String("png")
        || ext == QLatin1String("lvqprj"))
        return true;
    return operation != 1 && (ext == QLatin1String("tiff") || ext == QLatin1String("dng"));
}

BatchExifWorker::Staging BatchExifWorker::stage(const QString &src, const QVariantMap &parameters, Change &change)
{
    change.replacement.discard();
    const int operation = parameters.value(QStringLiteral("operation")).toInt();
    if (operation < 2 || operation > 5 || !isSupportedExtension(operation, extensionOf(src))
        || (operation == 3 && parameters.value(QStringLiteral("data")).toMap().isEmpty()))
        return Staging::NotStaged;
    change.source = src;
    change.request = requestOf(parameters);
    bool staged = false;
    if (operation == 2) {
        if (!hasGps(src))
            return Staging::Skipped;
        bool untouched = false;
        staged = IMG::Exif::stageEraseGps(src, change.replacement, &untouched);
        // A file without anything to strip is done as it is; in one step.
        if (staged && untouched)
            return Staging::NotStaged;
    } else {
        IMG::Exif exif(src);
        const Edit edit = editMetadata(operation, parameters, exif);
        if (edit == Edit::Skip)
            return Staging::Skipped;
        if (edit == Edit::Fail || edit == Edit::Refuse)
            return Staging::NotStaged;
        staged = exif.stageFile(src, change.replacement);
    }
    // A project file is written in one step, and so is one whose change fails here:
    // that step tells how.
    return staged ? Staging::Staged : Staging::NotStaged;
}

void BatchExifWorker::process(const QString &src, const QVariantMap &parameters)
{
    // This file's new content: the one made ahead and under way to the disk when it
    // is for this request, else one made now and sent there on the helper.
    if (!mAhead.replacement.isStaged() || mAhead.source != src || mAhead.request != requestOf(parameters)) {
        mHelper.wait();
        switch (stage(src, parameters, mAhead)) {
        case Staging::Staged:
            mHelper.run([this] { finishAhead(); });
            break;
        case Staging::Skipped:
            emitProcessed(src, Skipped, NoError);
            return;
        case Staging::NotStaged:
            mAhead.replacement.discard();
            processNow(src, parameters);
            return;
        }
    }
    // The next file's new content is made here while this one goes to the disk.
    Change next;
    const QString nextSource = parameters.value(QStringLiteral("nextSource")).toString();
    if (!nextSource.isEmpty()) {
        QVariantMap nextParameters = parameters;
        nextParameters.insert(QStringLiteral("_data"), parameters.value(QStringLiteral("nextData")));
        if (stage(nextSource, nextParameters, next) != Staging::Staged)
            next.replacement.discard();
    }
    mHelper.wait();
    Change current = std::move(mAhead);
    const bool synced = mAheadSynced;
    const FS::WriteFailure failure = mAheadFailure;
    // The next one goes to the disk while this file takes its new content and the
    // answer goes out.
    if (next.replacement.isStaged()) {
        mAhead = std::move(next);
        mHelper.run([this] { finishAhead(); });
    }
    if (!synced) {
        emitWriteFailed(src, QString(), OperationFailed, failure);
        return;
    }
    // A file saved again since its new content was made from it is done again.
    if (!current.replacement.isReplacementOf(src)) {
        current.replacement.discard();
        processNow(src, parameters);
        return;
    }
    const bool done = FS::keepingFileTime(src, true, [&] { return current.replacement.commit(); });
    if (!done) {
        emitWriteFailed(src, QString(), OperationFailed);
        return;
    }
    emitProcessed(src, Written, NoError);
}

void BatchExifWorker::finishAhead()
{
    mAheadSynced = mAhead.replacement.finish();
    mAheadFailure = FS::lastWriteFailure();
}

void BatchExifWorker::processNow(const QString &src, const QVariantMap &parameters)
{
    const int operation = parameters.value(QStringLiteral("operation")).toInt();
    const QString extension = extensionOf(src);
    if (!isSupportedExtension(operation, extension)) {
        emitProcessed(src, Failed, UnsupportedFormat, extension);
        return;
    }
    // What fails before the file is written has no reason of the file layer's.
    FS::clearWriteFailure();
    auto answer = [&](bool done) {
        if (done)
            emitProcessed(src, Written, NoError);
        else
            emitWriteFailed(src, QString(), OperationFailed);
    };

    switch (operation) {
    case 1:
        answer(IMG::Exif::eraseAll(src, true));
        return;
    case 2:
        if (!hasGps(src)) {
            emitProcessed(src, Skipped, NoError);
            return;
        }
        answer(IMG::Exif::eraseGps(src, true));
        return;
    case 3:
    case 4:
    case 5: {
        if (operation == 3 && parameters.value(QStringLiteral("data")).toMap().isEmpty()) {
            emitProcessed(src, Written, NoError);
            return;
        }
        IMG::Exif exif(src);
        QList<int> refused;
        switch (editMetadata(operation, parameters, exif, &refused)) {
        case Edit::Skip:
            emitProcessed(src, Skipped, NoError);
            return;
        case Edit::Fail:
            answer(false);
            return;
        case Edit::Refuse:
            emitProcessed(src, Failed, FieldNotWritten, tagNames(refused));
            return;
        case Edit::Write:
            if (writeKeepingTimes(exif, src))
                answer(true);
            else if (!exif.unwrittenTags().isEmpty())
                emitProcessed(src, Failed, FieldNotWritten, tagNames(exif.unwrittenTags()));
            else
                answer(false);
            return;
        }
        return;
    }
    default:
        emitProcessed(src, Failed, InvalidParameters);
        return;
    }
}

void BatchExifWorker::finish()
{
    mHelper.wait();
    mAhead.replacement.discard();
    BatchWorker::finish();
}
