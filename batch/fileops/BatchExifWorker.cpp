#include "BatchExifWorker.h"

#include "FS.h"
#include "IMGExif.h"

#include <QDateTime>
#include <QFileInfo>

namespace {

// Writes the metadata back and puts the file times back when both could be done.
bool writeKeepingTimes(IMG::Exif &exif, const QString &path)
{
    qint64 created = 0;
    qint64 modified = 0;
    const bool timesRead = FS::getFileTime(path, created, modified);
    if (!exif.writeFile(path))
        return false;
    if (timesRead)
        FS::setFileTime(path, created, modified);
    return true;
}

// The Exif date form, from the value's own fields: a capture time is a wall-clock
// reading without a zone, whatever spec the value carries.
QString exifDateText(const QDateTime &value)
{
    return value.date().toString(QStringLiteral("yyyy:MM:dd")) + QLatin1Char(' ')
           + value.time().toString(QStringLiteral("HH:mm:ss"));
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

void BatchExifWorker::process(const QString &src, const QVariantMap &parameters)
{
    const int operation = parameters.value(QStringLiteral("operation")).toInt();
    const QString name = QFileInfo(src).fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot < 0 ? QString() : name.mid(dot + 1);
    if (!isSupportedExtension(operation, extension)) {
        emitProcessed(src, Failed, UnsupportedFormat, extension);
        return;
    }
    auto answer = [&](bool done) { emitProcessed(src, done ? Written : Failed, done ? NoError : OperationFailed); };

    switch (operation) {
    case 1:
        answer(IMG::Exif::eraseAll(src, true));
        return;
    case 2: {
        const IMG::Exif exif(src);
        const bool hasGps = exif.hasTag(IMG::Exif::TagGpsLatitudeRef) || exif.hasTag(IMG::Exif::TagGpsLatitude)
                            || exif.hasTag(IMG::Exif::TagGpsLongitudeRef)
                            || exif.hasTag(IMG::Exif::TagGpsLongitude);
        if (!hasGps) {
            emitProcessed(src, Skipped, NoError);
            return;
        }
        answer(IMG::Exif::eraseGps(src, true));
        return;
    }
    case 3: {
        const QVariantMap data = parameters.value(QStringLiteral("data")).toMap();
        if (data.isEmpty()) {
            emitProcessed(src, Written, NoError);
            return;
        }
        IMG::Exif exif(src);
        for (auto it = data.cbegin(); it != data.cend(); ++it) {
            const int key = IMG::Exif::keyOfId(it.key());
            if (key >= 0)
                exif.setValue(key, it.value());
        }
        answer(writeKeepingTimes(exif, src));
        return;
    }
    case 4: {
        const QDateTime value = parameters.value(QStringLiteral("_data")).toDateTime();
        if (!value.isValid()) {
            answer(false);
            return;
        }
        const QString text = exifDateText(value);
        IMG::Exif exif(src);
        exif.setValue(IMG::Exif::TagDateTimeOriginal, text);
        exif.setValue(IMG::Exif::TagDateTimeDigitized, text);
        answer(writeKeepingTimes(exif, src));
        return;
    }
    case 5: {
        const int rating = parameters.value(QStringLiteral("data")).toInt();
        IMG::Exif exif(src);
        if (exif.value(IMG::Exif::TagRating).toInt() == rating) {
            emitProcessed(src, Skipped, NoError);
            return;
        }
        exif.setValue(IMG::Exif::TagRating, rating);
        answer(writeKeepingTimes(exif, src));
        return;
    }
    default:
        emitProcessed(src, Failed, InvalidParameters);
        return;
    }
}
