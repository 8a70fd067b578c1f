// The format-table helpers of IMG::Image.
#include "IMGImage.h"

#include "IMGExif.h"
#include "IMGFormat.h"
#include "IMGJpeg.h"
#include "IMGLVQ.h"
#include "IMGRaw.h"
#include "IMGSys.h"
#include "IMGSysPrivate.h"
#include "IMGTiff.h"
#include "IMGVideo.h"

#include <QFile>
#include <QImageReader>

namespace IMG {

namespace {

// "*.jpg *.jpeg" for an open filter, "JPEG (*.jpg *.jpeg)" otherwise.
QString filterText(const QString &format, bool open)
{
    const Format *row = Format::find(format);
    if (!row)
        return QString();
    QStringList patterns;
    for (const QString &ext : row->extensions)
        patterns << QStringLiteral("*.%1").arg(ext);
    const QString joined = patterns.join(QLatin1Char(' '));
    if (open)
        return joined;
    return row->name + QStringLiteral(" (") + joined + QLatin1Char(')');
}

} // namespace

QStringList Image::formatList(bool writableOnly)
{
    return Format::formatList(writableOnly);
}

QString Image::extensionFromFormat(const QString &format)
{
    return FormatLookup<Format>::extensionFromFormat(format);
}

QStringList Image::extensionListFromFormat(const QString &format)
{
    return FormatLookup<Format>::extensionListFromFormat(format);
}

QStringList Image::extensionListFromFormatList(const QList<QString> &formats)
{
    return FormatLookup<Format>::extensionListFromFormatList(formats);
}

QString Image::formatFromExtension(const QString &extension)
{
    return FormatLookup<Format>::formatFromExtension(extension);
}

QString Image::formatFromFilePath(const QString &path)
{
    return FormatLookup<Format>::formatFromFilePath(path);
}

bool Image::isRawFormat(const QString &path)
{
    const QString format = formatFromFilePath(path);
    // Many raw files carry a TIFF extension or structure.
    if (format == QLatin1String("tiff"))
        return Raw::isRawFile(path);
    const Format *row = Format::find(format);
    return row && row->raw;
}

bool Image::isWritableFormat(const QString &format, bool *raw)
{
    const Format *row = Format::find(format);
    if (raw)
        *raw = row && row->raw;
    return row && row->writable;
}

bool Image::isVideoFormat(const QString &path)
{
    return !Video::formatFromFilePath(path).isEmpty();
}

bool Image::isAudioFormat(const QString &path)
{
    return !Audio::formatFromFilePath(path).isEmpty();
}

QSize Image::imageSizeFromPath(const QString &path)
{
    // HEIF goes by content as well: cameras write it under names the table lacks.
    if (isRawFormat(path) || Sys::format(path) == QLatin1String("raw.heif"))
        return Raw::readSize(path);
    if (LVQ::isProjectPath(path))
        return LVQ::readSize(path);
    // The header first; a format known by its name alone goes to its reader by name,
    // never content that a reader of ours refused.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QSize();
    QSize size = _streamSize(&file);
    const bool own = !_ownFormat(file.peek(16)).isEmpty();
    file.close();
    if (!size.isValid() && !own)
        size = QImageReader(path).size();
    const int orientation = Exif(path).value(Exif::TagOrientation).toInt();
    if (orientation >= 5 && orientation <= 8)
        size.transpose();
    return size;
}

qint64 Image::wholeReadBytes(const QString &path, int scale)
{
    // libheif decodes a HEIF into planes that stay beside the picture made of them.
    if (Sys::format(path) == QLatin1String("raw.heif"))
        return SysPrivate::heifWholeBytes(path);
    scale = qMax(1, scale);
    const QSize whole = imageSizeFromPath(path);
    if (whole.width() <= 0 || whole.height() <= 0)
        return 0;
    const QSize size((whole.width() + scale - 1) / scale, (whole.height() + scale - 1) / scale);
    // Beside the picture: a JPEG decoder's coefficients of the whole picture, a
    // TIFF's band of tiles or strips.
    qint64 work = 0;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        const QString own = _ownFormat(file.peek(16));
        if (own == QLatin1String("jpeg")) {
            const Jpeg::Header header = Jpeg::readHeader(&file);
            work = header.wholeCoefficients ? Jpeg::decoderBytes(header, scale) : 0;
        } else if (own == QLatin1String("tiff")) {
            work = Tiff::readHeader(&file).workBytes;
        }
    }
    return qint64(size.width()) * size.height() * 4 + work;
}

QString Image::fileDialogFilter(const QString &format)
{
    return filterText(format, false);
}

QString Image::fileDialogOpenFilter(const QList<QString> &formats, const QList<QString> &extraExtensions)
{
    QString patterns;
    auto append = [&](const QString &text) {
        if (text.isEmpty())
            return;
        if (!patterns.isEmpty())
            patterns += QLatin1Char(' ');
        patterns += text;
    };
    for (const QString &format : formats)
        append(filterText(format, true));
    for (const QString &ext : extraExtensions)
        append(QStringLiteral("*.%1").arg(ext));
    return QStringLiteral("Images (") + patterns + QLatin1Char(')');
}

QString Image::fileDialogSaveFilter(const QList<QString> &formats, const QString &selectedFormat)
{
    QStringList texts;
    for (const QString &format : formats) {
        const QString text = filterText(format, false);
        if (text.isEmpty())
            continue;
        if (format == selectedFormat)
            texts.prepend(text);
        else
            texts << text;
    }
    return texts.join(QStringLiteral(";;"));
}

} // namespace IMG
