#include "IMGImage.h"

#include "CoLanguage.h"
#include "CoParallel.h"
#include "FS.h"

#include "IMGBmp.h"
#include "IMGDecodeBudget.h"
#include "IMGGifAnimation.h"
#include "IMGHeldBuffer.h"
#include "IMGJpeg.h"
#include "IMGLoadReport.h"
#include "IMGLVQ.h"
#include "IMGPng.h"
#include "IMGPsd.h"
#include "IMGRaw.h"
#include "IMGSys.h"
#include "IMGTiff.h"
#include "IMGWebp.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMutex>
#include <QReadWriteLock>
#include <QtEndian>

#include <atomic>
#include <cmath>
#include <limits>

namespace IMG {

class ImageData : public QSharedData
{
public:
    QImage pixels;
    QString format;
    Exif exif;
    QSize originalSize{0, 0};
    Image::ImageType imageType = Image::Normal;
    int imageCount = 1;
    QPoint dpi{0, 0};
    qint64 duration = 0;
    QByteArray iccProfile;
    bool damaged = false;
    bool tooLarge = false;
    // The file the last read by path read, when hasSource.
    bool hasSource = false;
    FS::FileIdentity source;
};

namespace {

[[maybe_unused]] const int imageTypeId = qRegisterMetaType<IMG::Image>("IMG::Image");

// Class-wide settings: written on the GUI thread at start-up and from the
// preferences, read by readers and writers on any thread.
struct ClassSettings
{
    QReadWriteLock lock;
    QString iccPath;
    QColor backgroundForNTF{Qt::white};
};

ClassSettings &classSettings()
{
    static ClassSettings settings;
    return settings;
}

int dpiFromDotsPerMeter(int dpm)
{
    return int(std::lround(dpm * 2.54 / 100.0));
}

// Qt's readers give 16-bit and 10-bit formats for some PNG and TIFF files; the rest
// of the application works on 8-bit (A)RGB32.
void normaliseDepth(QImage &image)
{
    switch (image.format()) {
    case QImage::Format_RGBX64:
    case QImage::Format_BGR30:
    case QImage::Format_RGB30:
        image = image.convertToFormat(QImage::Format_RGB32);
        break;
    case QImage::Format_RGBA64:
    case QImage::Format_A2BGR30_Premultiplied:
    case QImage::Format_A2RGB30_Premultiplied:
        image = image.convertToFormat(QImage::Format_ARGB32);
        break;
    case QImage::Format_RGBA64_Premultiplied:
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        break;
    case QImage::Format_Grayscale16:
        image = image.convertToFormat(QImage::Format_Grayscale8);
        break;
    default:
        break;
    }
}

// Takes a single picture that a reader decoded, with what is known about it.
void takePicture(ImageData &d, const QImage &pixels, const QString &format, const QSize &originalSize,
                 Image::ImageType type)
{
    d.pixels = pixels;
    d.format = format;
    d.originalSize = originalSize;
    d.imageType = type;
    d.imageCount = 1;
}

} // namespace

namespace {

std::atomic<qint64> gPixelBound{Jpeg::kMaxPixels};

// Our readers walk every row of a reduced read: a header stating more pixels than
// this (a few bytes of runs can) is not read at all.
constexpr qint64 kMaxReducedPixels = ReadRequest::kMaxReducedPixels;

QString megapixels(qint64 pixels)
{
    return QString::number(double(pixels) / 1e6, 'f', 0);
}

// What the header of a file says of its picture, as the reader of its content
// reads it: its size (invalid when it states none), whether any reader takes the
// content, and the most pixels a reduced read of it takes (more than the bound
// where the reader scales on the way).
struct Stated
{
    QSize size;
    bool known = false;
    qint64 reducedPixels = Jpeg::kMaxPixels;
};

Stated statedOf(const QString &path)
{
    Stated stated;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return stated;
    const QString own = Image::_ownFormat(file.peek(16));
    if (!own.isEmpty()) {
        stated.known = true;
        stated.size = Image::_streamSize(&file);
        // JPEG scales in its decoder, GIF composes its screen at the size; the row
        // readers take up to kMaxReducedPixels.
        stated.reducedPixels = own == QLatin1String("jpeg") || own == QLatin1String("gif")
                                   ? std::numeric_limits<qint64>::max()
                                   : kMaxReducedPixels;
        return stated;
    }
    QImageReader reader(&file);
    reader.setDecideFormatFromContent(true);
    stated.known = reader.canRead();
    if (reader.supportsOption(QImageIOHandler::Size))
        stated.size = reader.size();
    if (reader.supportsOption(QImageIOHandler::ScaledSize))
        stated.reducedPixels = std::numeric_limits<qint64>::max();
    return stated;
}

} // namespace

qint64 Image::pixelBound()
{
    return gPixelBound.load();
}

void Image::setPixelBound(qint64 pixels)
{
    gPixelBound.store(pixels > 0 ? qMin(pixels, Jpeg::kMaxPixels) : Jpeg::kMaxPixels);
}

QString Image::readFailureText(const QString &path, bool damaged)
{
    return IMG::readFailureText(path, damaged, true);
}

QString headerFailureText(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return CoLanguage::value(QStringLiteral("msg/failedtoload"));
    if (info.size() == 0)
        return CoLanguage::value(QStringLiteral("msg/emptyfile"));
    if (!hasImageFormat(path))
        return CoLanguage::value(QStringLiteral("msg/notanimage"));
    return QString();
}

bool hasImageFormat(const QString &path)
{
    return statedOf(path).known || !Sys::format(path).isEmpty() || Image::isRawFormat(path);
}

QString readFailureText(const QString &path, bool damaged, bool reducedRead)
{
    const QFileInfo info(path);
    if (damaged && info.isFile() && info.size() > 0)
        return CoLanguage::value(QStringLiteral("msg/damagedfile"));
    const QString header = headerFailureText(path);
    if (!header.isEmpty())
        return header;
    // A reader that scales on the way reads a large picture reduced; one that cannot
    // is refused above the bound.
    const Stated stated = statedOf(path);
    const QSize &size = stated.size;
    const qint64 pixels = size.isValid() ? qint64(size.width()) * size.height() : 0;
    if (pixels > Jpeg::kMaxPixels && (!reducedRead || pixels > stated.reducedPixels))
        return CoLanguage::value(QStringLiteral("msg/toolarge"))
            .arg(size.width())
            .arg(size.height())
            .arg(megapixels(Jpeg::kMaxPixels));
    return CoLanguage::value(QStringLiteral("msg/damagedfile"));
}

QString Image::reducedReadText(const Image &image)
{
    const QSize original = image.originalSize();
    const QSize size = image.size();
    if (image.isNull() || !original.isValid() || size.width() >= original.width())
        return QString();
    return IMG::wholeReducedText(original, size);
}

QString reducedReadText(const QSize &original, qint64 bound, const QSize &size, bool animation)
{
    return CoLanguage::value(animation ? QStringLiteral("msg/gifreduced") : QStringLiteral("msg/readreduced"))
        .arg(original.width())
        .arg(original.height())
        .arg(megapixels(bound))
        .arg(size.width())
        .arg(size.height());
}

QSize Image::targetSize(const QSize &source, const QSize &box, unsigned int maxPixels)
{
    if (box.width() > 0 && box.height() > 0) {
        if (source.width() > box.width() || source.height() > box.height()) {
            const QSize s = source.scaled(box, Qt::KeepAspectRatio);
            return QSize(qMax(1, s.width()), qMax(1, s.height()));
        }
        return source;
    }
    const qint64 pixels = qint64(source.width()) * source.height();
    if (maxPixels != 0 && pixels > qint64(maxPixels)) {
        const double f = std::sqrt(double(maxPixels) / double(pixels));
        return QSize(qMax(1, int(source.width() * f)), qMax(1, int(source.height() * f)));
    }
    return source;
}

// ---- construction and value semantics

Image::Image() : d(new ImageData)
{
}

Image::Image(const QString &path) : d(new ImageData)
{
    _readFile(path, QSize(-1, -1), 0, 0);
}

Image::Image(const QByteArray &data) : d(new ImageData)
{
    _readMem(data, QSize(-1, -1), 0, 0);
}

Image::Image(const QImage &image) : d(new ImageData)
{
    readQImage(image, QSize(-1, -1));
}

Image::Image(const Image &other) = default;
Image &Image::operator=(const Image &other) = default;
Image::~Image() = default;

void Image::clear()
{
    const QByteArray profile = d->iccProfile;
    d->pixels = QImage();
    d->format.clear();
    d->exif.clear();
    d->originalSize = QSize(0, 0);
    d->imageType = Normal;
    d->imageCount = 1;
    d->dpi = QPoint(0, 0);
    d->duration = 0;
    d->iccProfile = profile;
    d->damaged = false;
    d->tooLarge = false;
    d->hasSource = false;
}

// ---- reading

void Image::readFile(const QString &path, unsigned int maxPixels, int flags)
{
    _readFile(path, QSize(-1, -1), maxPixels, flags);
}

void Image::readFile(const QString &path, const QSize &size, int flags)
{
    _readFile(path, size, 0, flags);
}

void Image::readFile(const QString &path, const QSize &size, int flags, DecodeBudget *budget)
{
    _readFile(path, size, 0, flags, budget);
}

void Image::readMem(const QByteArray &data, unsigned int maxPixels, int flags)
{
    _readMem(data, QSize(-1, -1), maxPixels, flags);
}

void Image::readMem(const QByteArray &data, const QSize &size, int flags)
{
    _readMem(data, size, 0, flags);
}

void Image::_readFile(const QString &path, const QSize &size, unsigned int maxPixels, int flags,
                      DecodeBudget *budget)
{
    clear();
    // Taken before the read: a file changed while it is read is not the file read.
    d->hasSource = FS::fileIdentity(QFile::encodeName(path), &d->source);

    // HEIF, whatever the name, goes to the HEIF reader, which fits the picture to
    // the box while it decodes.
    const QString sysFormat = Sys::format(path);
    if (sysFormat == QLatin1String("raw.heif")) {
        QString format;
        QSize sourceSize;
        bool tooLarge = false;
        const QImage pixels = Sys::readFile(path, size, maxPixels, &format, &sourceSize, nullptr, budget, &tooLarge);
        if (tooLarge) {
            d->format = sysFormat;
            d->originalSize = sourceSize;
            d->imageType = RawSystem;
            d->tooLarge = true;
            d->exif.readFile(path);
            return;
        }
        if (pixels.isNull())
            return;
        takePicture(*d, pixels, format, sourceSize, RawSystem);
        d->exif.readFile(path);
        _readImagePost(size, maxPixels, false);
        return;
    }

    if (((flags & RawByContent) && Raw::isRawFile(path)) || isRawFormat(path)) {
        // A picture smaller than the stored preview is taken from it, as thumbnails
        // are; only a larger one needs the raw data developed.
        // The metadata is read beside the preview's decode.
        // Damage the developer finds marks the picture as a cut JPEG's is marked.
        bool metadataRead = false;
        if (maxPixels > 0 || (size.width() > 0 && size.height() > 0)) {
            QSize full;
            QImage preview;
            bool damaged = false;
            CoParallel::inBands(2, 2, [&](int band, int) {
                if (band == 0)
                    preview = Raw::readPreview(path, size, maxPixels, &full, &damaged);
                else
                    d->exif.readFile(path);
            });
            if (!preview.isNull()) {
                takePicture(*d, preview, QStringLiteral("raw.general"), full, RawLibRaw);
                d->damaged = damaged;
                _readImagePost(size, maxPixels, false);
                return;
            }
            metadataRead = true;
        }
        bool byLibRaw = false;
        bool damaged = false;
        QString format;
        const QImage pixels = Raw::readFile(path, &format, &byLibRaw, &damaged);
        if (pixels.isNull()) {
            d->exif.clear();
            d->damaged = damaged;
            return;
        }
        takePicture(*d, pixels, format, pixels.size(), byLibRaw ? RawLibRaw : RawSystem);
        d->damaged = damaged;
        if (!metadataRead)
            d->exif.readFile(path);
        _readImagePost(size, maxPixels, false);
        return;
    }

    if (LVQ::isProjectPath(path)) {
        // A smaller picture is made while the project's picture decodes.
        QByteArray metadata;
        QSize full(-1, -1);
        bool tooLarge = false;
        const QImage pixels = LVQ::readFile(path, size, maxPixels, &metadata, &full, budget, &tooLarge);
        if (tooLarge) {
            d->format = QStringLiteral("lvqprj");
            d->originalSize = full;
            d->imageType = Project;
            d->tooLarge = true;
            return;
        }
        if (pixels.isNull())
            return;
        takePicture(*d, pixels, QStringLiteral("lvqprj"), full, Project);
        d->exif.readMem(metadata);
        _readImagePost(size, maxPixels, false);
        return;
    }

    if (sysFormat == QLatin1String("jpeg") || sysFormat == QLatin1String("png")
        || sysFormat == QLatin1String("tiff")) {
        // The system reader shrinks on the way (a JPEG in its decoder) and turns the
        // picture upright; the post step only fits it to the box.
        QString format;
        QSize sourceSize;
        bool damaged = false;
        bool tooLarge = false;
        const QImage pixels = Sys::readFile(path, size, maxPixels, &format, &sourceSize, &damaged, budget, &tooLarge);
        if (tooLarge) {
            // The stream read below would refuse it again. What the file says of
            // itself is still told.
            d->format = sysFormat;
            d->originalSize = sourceSize;
            d->tooLarge = true;
            d->exif.readFile(path);
            return;
        }
        if (!pixels.isNull()) {
            takePicture(*d, pixels, format, sourceSize, Normal);
            d->damaged = damaged;
            d->exif.readFile(path);
            _readImagePost(size, maxPixels, false);
            return;
        }
    }

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    _readImage(&file, size, maxPixels, &d->format, &d->originalSize, &d->imageType, &d->imageCount, &d->pixels,
               flags, &d->damaged, budget, &d->tooLarge);
    file.close();
    if (d->tooLarge) {
        d->exif.readFile(path);
        const int orientation = d->exif.value(Exif::TagOrientation).toInt();
        if (orientation >= 5 && orientation <= 8)
            d->originalSize.transpose();
        return;
    }
    if (d->pixels.isNull())
        return;
    d->exif.readFile(path);
    _readImagePost(size, maxPixels, true);
}

void Image::_readMem(const QByteArray &data, const QSize &size, unsigned int maxPixels, int flags)
{
    clear();
    QBuffer buffer;
    buffer.setData(data);
    if (buffer.open(QIODevice::ReadOnly))
        _readImage(&buffer, size, maxPixels, &d->format, &d->originalSize, &d->imageType, &d->imageCount,
                   &d->pixels, flags & KeepJpegColors, &d->damaged);
    d->exif.readMem(data);
    _readImagePost(size, maxPixels, true);
}

// libpng allocates a text chunk at the length its header claims, so a damaged file
// of a few bytes could take gigabytes and many seconds before failing: a chunk that
// claims more than the file holds is refused first. The image data may be cut short
// (a partly written file still shows what it has), so the walk ends there.
bool Image::_pngChunksFit(QIODevice *device)
{
    static const QByteArray signature("\x89PNG\r\n\x1a\n", 8);
    if (!device || device->isSequential() || device->peek(8) != signature)
        return true;
    const qint64 start = device->pos();
    const qint64 end = device->size();
    qint64 at = start + 8;
    bool fits = true;
    while (at + 8 <= end && device->seek(at)) {
        const QByteArray head = device->read(8);
        if (head.size() < 8)
            break;
        const QByteArray type = head.mid(4, 4);
        if (type == "IDAT" || type == "IEND")
            break;
        // Length, type and checksum around the data.
        const qint64 length = qFromBigEndian<quint32>(head.constData());
        if (length > end - at - 12) {
            fits = false;
            break;
        }
        at += 12 + length;
    }
    device->seek(start);
    return fits;
}

namespace {

// What a reduced read holds besides its result: a few rows, sums, tables, the
// libraries' own state. Charged with every estimate so that no decode counts as free.
constexpr qint64 kReadOverhead = ReadRequest::kLibraryBytes;
qint64 pixelBytes(const QSize &size)
{
    return qint64(qMax(0, size.width())) * qMax(0, size.height()) * 4;
}

// What a reader that states no size before it decodes holds: the whole budget, so
// that it runs alone.
qint64 unknownSizeBytes(const DecodeBudget *budget)
{
    return budget ? budget->capacity() : 0;
}

// The verdict of a reduced read whose picture no decode fits within its budget:
// what the file holds is told, and nothing is decoded.
void refuseForPreview(const QSize &picture, const QString &id, QString *format, QSize *originalSize,
                      bool *tooLarge)
{
    *format = id;
    *originalSize = picture;
    if (tooLarge)
        *tooLarge = true;
}

// The most pixels a read may give: the box's or the budget's; 0 when neither bounds it.
qint64 targetBound(const QSize &box, unsigned int maxPixels)
{
    if (box.width() > 0 && box.height() > 0)
        return qint64(box.width()) * box.height();
    return qint64(maxPixels);
}

// The DCT scale a JPEG read without a budget decodes at: the target's, or where the
// picture, its scaled copy and what the decoder holds beside them come to more than
// a whole read holds and shrinks is true, the first of 1/2, 1/4 and 1/8 within it;
// 0 when none is.
int wholeJpegScale(const Jpeg::Header &header, const QSize &box, unsigned int maxPixels, bool shrinks)
{
    const QSize target = Image::targetSize(header.size, box, maxPixels);
    const int asked = Jpeg::scaleDenominator(header.size, target);
    const QImage::Format format = header.components == 1 ? QImage::Format_Indexed8 : QImage::Format_RGB32;
    for (int scale = asked; scale <= 8; scale *= 2) {
        const QSize decoded((header.size.width() + scale - 1) / scale, (header.size.height() + scale - 1) / scale);
        // At the scale asked the picture is then scaled to the target.
        const qint64 copy = scale == asked && decoded != target ? pixelBytes(target) : 0;
        if (heldImageBytes(decoded, format) + copy + Jpeg::decoderBytes(header, scale) <= ReadRequest::kWholeBytes)
            return scale;
        if (!shrinks)
            break;
    }
    return 0;
}

// The reader of our own of the data's format (PNG, TIFF, BMP, PSD, GIF), which
// gives every read of it, whole or reduced; null for other data and for JPEG.
using OwnReader = Decoded (*)(QIODevice *, const ReadRequest &);
OwnReader ownReader(const QByteArray &head)
{
    const QString own = Image::_ownFormat(head);
    if (own == QLatin1String("png"))
        return Png::read;
    if (own == QLatin1String("tiff"))
        return Tiff::read;
    if (own == QLatin1String("bmp"))
        return Bmp::read;
    if (own == QLatin1String("psd"))
        return Psd::read;
    if (own == QLatin1String("gif"))
        return GifAnimation::readFirst;
    return nullptr;
}

QSize gifScreen(const QByteArray &head)
{
    if (head.size() < 10 || (!head.startsWith("GIF87a") && !head.startsWith("GIF89a")))
        return QSize();
    const int w = qFromLittleEndian<quint16>(head.constData() + 6);
    const int h = qFromLittleEndian<quint16>(head.constData() + 8);
    return w > 0 && h > 0 ? QSize(w, h) : QSize();
}

} // namespace

QString Image::_ownFormat(const QByteArray &head)
{
    if (head.size() >= 2 && uchar(head.at(0)) == 0xFF && uchar(head.at(1)) == 0xD8)
        return QStringLiteral("jpeg");
    if (head.startsWith("\x89PNG"))
        return QStringLiteral("png");
    if (head.startsWith("GIF87a") || head.startsWith("GIF89a"))
        return QStringLiteral("gif");
    if (Tiff::isTiff(head))
        return QStringLiteral("tiff");
    // Whatever its reserved bytes hold: the toolkit's reader would take it.
    if (head.startsWith("BM"))
        return QStringLiteral("bmp");
    if (Psd::isPsd(head))
        return QStringLiteral("psd");
    return QString();
}

QSize Image::_streamSize(QIODevice *device)
{
    const QByteArray head = device->peek(16);
    const QString own = _ownFormat(head);
    if (own == QLatin1String("jpeg"))
        return Jpeg::readHeader(device).size;
    if (own == QLatin1String("png"))
        return Png::readHeader(device).size;
    if (own == QLatin1String("gif"))
        return gifScreen(head);
    if (own == QLatin1String("tiff"))
        return Tiff::readHeader(device).size;
    if (own == QLatin1String("bmp"))
        return Bmp::readHeader(device).size;
    if (own == QLatin1String("psd"))
        return Psd::readHeader(device).size;
    if (Webp::isWebp(head))
        return Webp::readHeader(device).size;
    const qint64 start = device->pos();
    QSize size;
    {
        QImageReader reader(device);
        reader.setDecideFormatFromContent(true);
        if (reader.supportsOption(QImageIOHandler::Size))
            size = reader.size();
    }
    device->seek(start);
    return size;
}

void Image::_readImage(QIODevice *device, const QSize &size, unsigned int maxPixels, QString *format,
                       QSize *originalSize, ImageType *imageType, int *imageCount, QImage *image, int flags,
                       bool *damaged, DecodeBudget *budget, bool *tooLarge)
{
    if (damaged)
        *damaged = false;
    if (tooLarge)
        *tooLarge = false;
    const QByteArray head = device->peek(16);
    if (head.size() < 2)
        return;
    *imageType = Normal;
    *imageCount = 1;

    if (uchar(head.at(0)) == 0xFF && uchar(head.at(1)) == 0xD8) {
        *format = QStringLiteral("jpeg");
        // The picture as the DCT scale decodes it, and where the decoder keeps them
        // through all its scans whatever the scale (a progressive file, or one of a
        // scan a component) the coefficients of the whole picture, two bytes a
        // sample. Without a frame header to read, a DCT-scaled decode is taken as at
        // most twice the target a side. Within a budget the decoder is held to what
        // the read holds, so that a file whose header the estimate missed is refused
        // by the decoder instead.
        const Jpeg::Header header = Jpeg::readHeader(device);
        const qint64 bound = targetBound(size, maxPixels);
        qint64 bytes = bound > 0 ? 16 * bound + kReadOverhead : Jpeg::kMaxPixels * 4;
        if (header.size.isValid()) {
            const QSize target = targetSize(header.size, size, maxPixels);
            const int scale = Jpeg::scaleDenominator(header.size, target);
            const QSize decoded((header.size.width() + scale - 1) / scale, (header.size.height() + scale - 1) / scale);
            bytes = pixelBytes(decoded) + pixelBytes(target) + kReadOverhead;
            if (header.wholeCoefficients)
                bytes += qint64(2.0 * header.samplesPerPixel * double(header.size.width()) * header.size.height());
        }
        // Without a budget the read holds no more than a whole read may, the
        // decoder held to its share: a picture whose coefficients do not fit beside
        // it is decoded at the DCT scale that fits where the caller lets it come
        // smaller (a pixel budget without a box), and refused otherwise.
        int scale = 1;
        if (!budget) {
            const bool shrinks = !(size.width() > 0 && size.height() > 0) && maxPixels > 0;
            if (header.size.isValid()) {
                scale = wholeJpegScale(header, size, maxPixels, shrinks);
                if (scale == 0)
                    return refuseForPreview(header.size, *format, format, originalSize, tooLarge);
                bytes = Jpeg::decoderBytes(header, scale);
            } else {
                bytes = ReadRequest::kReducedWorkBytes + ReadRequest::kLibraryBytes;
            }
        }
        const DecodeBudget::Hold hold(budget, bytes);
        if (!hold.isGranted())
            return refuseForPreview(header.size, *format, format, originalSize, tooLarge);
        bool overLimit = false;
        Jpeg::readImage(device, size, maxPixels, originalSize, image, flags, damaged, bytes, &overLimit, scale);
        if (overLimit)
            refuseForPreview(*originalSize, *format, format, originalSize, tooLarge);
        return;
    }

    // PNG, TIFF, BMP, PSD and GIF files have readers of their own for every read:
    // each pixel of a smaller picture is made from the rows as they decode, the
    // whole picture is never held, and every view of a file shows one picture with
    // one verdict. A GIF is composed from its frames store (GifAnimation), a file
    // cut short shown with what it has, damaged.
    if (const OwnReader read = ownReader(head)) {
        if (read == OwnReader(Png::read) && !_pngChunksFit(device))
            return;
        ReadRequest request;
        request.box = size;
        request.maxPixels = maxPixels;
        request.budget = budget;
        const qint64 start = device->pos();
        Decoded decoded = read(device, request);
        // A whole read whose picture and what its reader holds beside it do not fit
        // within a whole read's bound is made at half the sides, or a quarter or an
        // eighth, where the caller lets it come smaller (a pixel budget without a
        // box); a picture of a few pixels gains nothing by it.
        const bool shrinks = !budget && !(size.width() > 0 && size.height() > 0) && maxPixels > 0;
        const qint64 pixels = decoded.size.isValid() ? qint64(decoded.size.width()) * decoded.size.height() : 0;
        for (int scale = 2; decoded.refused && shrinks && 4 * pixels > ReadRequest::kReducedWorkBytes && scale <= 8
                            && device->seek(start);
             scale *= 2) {
            request.maxPixels = unsigned(qMin<qint64>(maxPixels, pixels / (scale * scale)));
            request.scaledWhole = true;
            decoded = read(device, request);
        }
        if (decoded.format.isEmpty())
            return;
        *format = decoded.format;
        *originalSize = decoded.size;
        *image = decoded.image;
        *imageCount = decoded.frames;
        if (damaged)
            *damaged = decoded.damaged;
        if (tooLarge)
            *tooLarge = decoded.refused;
        return;
    }
    // WebP files have a reader of their own for every read of a file its decoder
    // takes (larger files go to Qt's reader).
    if (Webp::isWebp(head)) {
        const Webp::Header header = Webp::readHeader(device);
        const qint64 fileBytes = device->isSequential() ? Webp::kMaxFileBytes : device->size() - device->pos();
        // Qt's reader composes an animation on a canvas of its full size: a larger one
        // than the decoder takes is refused here.
        if (header.size.isValid() && qint64(header.size.width()) * header.size.height() > Jpeg::kMaxPixels)
            return;
        // Every read of a file the decoder takes comes from here, so that each shows
        // one picture in one colour: Qt's reader would hold an animation's canvas
        // twice, and leaves the pixels in the file's profile.
        if (header.size.isValid() && fileBytes <= Webp::kMaxFileBytes) {
            ReadRequest request;
            request.box = size;
            request.maxPixels = maxPixels;
            request.budget = budget;
            const Decoded decoded = Webp::read(device, request);
            *format = decoded.format;
            *originalSize = decoded.size;
            *image = decoded.image;
            *imageCount = decoded.frames;
            if (tooLarge)
                *tooLarge = decoded.refused;
            return;
        }
    }

    // Content of a format read here that its reader did not take (a header it
    // refuses) is no picture to any reader.
    if (!_ownFormat(head).isEmpty())
        return;
    QImageReader reader(device);
    reader.setDecideFormatFromContent(true);
    reader.setQuality(100);
    // Qt's TIFF reader turns by the file's orientation unless told not to; the
    // orientation is applied once, by the caller, from the metadata.
    reader.setAutoTransform(false);
    *format = QString::fromLatin1(reader.format()).toLower();
    if (*format == QLatin1String("svgz"))
        *format = QStringLiteral("svg");

    QImage pixels;
    DecodeBudget::Hold hold;
    if (reader.supportsOption(QImageIOHandler::Size)) {
        const QSize source = reader.size();
        *originalSize = source;
        QSize decodeSize = source;
        if (source.isValid() && reader.supportsOption(QImageIOHandler::ScaledSize)) {
            const QSize scaled = targetSize(source, size, maxPixels);
            if (scaled != source) {
                reader.setScaledSize(scaled);
                decodeSize = scaled;
            }
        }
        // Bounded before the reader allocates: a header may claim any size.
        if (qint64(decodeSize.width()) * decodeSize.height() > Jpeg::kMaxPixels)
            return;
        // A reader that scales on the way may still decode the whole picture first;
        // only a vector picture is drawn at the size asked.
        const bool drawn = *format == QLatin1String("svg");
        hold = DecodeBudget::Hold(budget, source.isValid() ? pixelBytes(drawn ? decodeSize : source) + kReadOverhead
                                                           : unknownSizeBytes(budget));
        if (!hold.isGranted())
            return refuseForPreview(source, *format, format, originalSize, tooLarge);
        pixels = reader.read();
    } else {
        hold = DecodeBudget::Hold(budget, unknownSizeBytes(budget));
        pixels = reader.read();
        *originalSize = pixels.size();
    }
    normaliseDepth(pixels);
    // Within a budget the picture comes back at its target, so that the whole one is
    // let go before the budget is.
    if (budget && !pixels.isNull()) {
        const QSize target = targetSize(pixels.size(), size, maxPixels);
        if (target != pixels.size())
            pixels = pixels.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    *image = pixels;
    *imageCount = reader.imageCount() > 0 ? reader.imageCount() : 1;
}

void Image::_readImagePost(const QSize &size, unsigned int maxPixels, bool fixOrientation)
{
    QPoint dpi = d->exif.dpi();
    if (dpi.x() <= 0 || dpi.y() <= 0)
        dpi = QPoint(dpiFromDotsPerMeter(d->pixels.dotsPerMeterX()), dpiFromDotsPerMeter(d->pixels.dotsPerMeterY()));
    d->dpi = dpi;

    if (fixOrientation) {
        const int orientation = d->exif.value(Exif::TagOrientation).toInt();
        if (Exif::fixOrientation(d->pixels, orientation))
            d->originalSize.transpose();
    }

    if (d->pixels.isNull())
        return;
    const QSize target = targetSize(d->pixels.size(), size, maxPixels);
    if (target != d->pixels.size())
        d->pixels = d->pixels.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void Image::readQImage(const QImage &image, const QSize &originalSize)
{
    clear();
    takePicture(*d, image, QStringLiteral("jpeg"),
                originalSize.width() >= 0 && originalSize.height() >= 0 ? originalSize : image.size(), Normal);
    d->dpi = QPoint(dpiFromDotsPerMeter(image.dotsPerMeterX()), dpiFromDotsPerMeter(image.dotsPerMeterY()));
}

// ---- accessors

QImage Image::qImage() const
{
    return d->pixels;
}

void Image::setQImage(const QImage &image)
{
    d->pixels = image;
}

bool Image::isNull() const
{
    return d->pixels.isNull();
}

QString Image::format() const
{
    return d->format;
}

void Image::setFormat(const QString &format)
{
    d->format = format;
}

Exif Image::exif() const
{
    return d->exif;
}

void Image::setExif(const Exif &exif)
{
    d->exif = exif;
}

QSize Image::size() const
{
    return d->pixels.size();
}

QSize Image::originalSize() const
{
    return d->originalSize;
}

bool Image::sourceFile(FS::FileIdentity *identity) const
{
    if (d->hasSource)
        *identity = d->source;
    return d->hasSource;
}

Image::ImageType Image::imageType() const
{
    return d->imageType;
}

int Image::imageCount() const
{
    return d->imageCount;
}

QPoint Image::dpi() const
{
    return d->dpi;
}

void Image::setDpi(const QPoint &dpi)
{
    setDpi(dpi.x(), dpi.y());
}

void Image::setDpi(int x, int y)
{
    if (x < 1)
        x = 72;
    if (y < 1)
        y = 72;
    d->dpi = QPoint(x, y);
    d->pixels.setDotsPerMeterX(int(x * 100 / 2.54));
    d->pixels.setDotsPerMeterY(int(y * 100 / 2.54));
    if (!d->exif.empty())
        d->exif.setDpi(x, y);
}

qint64 Image::duration() const
{
    return d->duration;
}

void Image::setDuration(qint64 duration)
{
    d->duration = duration;
}

QString Image::mimeType() const
{
    return QStringLiteral("image/") + d->format;
}

bool Image::isDamaged() const
{
    return d->damaged;
}

bool Image::isTooLargeToPreview() const
{
    return d->tooLarge;
}

QByteArray Image::iccProfile() const
{
    return d->iccProfile;
}

void Image::setIccProfile(const QByteArray &profile)
{
    // The profile header starts with its own size; a profile shorter than it claims is cut.
    if (profile.size() >= 4 && qFromBigEndian<quint32>(profile.constData()) <= quint32(profile.size()))
        d->iccProfile = profile;
    else
        d->iccProfile.clear();
}

QString Image::iccPath()
{
    ClassSettings &s = classSettings();
    QReadLocker locker(&s.lock);
    return s.iccPath;
}

void Image::setIccPath(const QString &path)
{
    ClassSettings &s = classSettings();
    QWriteLocker locker(&s.lock);
    s.iccPath = path;
}

QColor Image::backgroundColorForNTF()
{
    ClassSettings &s = classSettings();
    QReadLocker locker(&s.lock);
    return s.backgroundForNTF;
}

void Image::setBackgroundColorForNTF(const QColor &color)
{
    ClassSettings &s = classSettings();
    QWriteLocker locker(&s.lock);
    s.backgroundForNTF = color;
}

} // namespace IMG
