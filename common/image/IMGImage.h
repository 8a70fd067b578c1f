#pragma once

#include "IMGExif.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QMetaType>
#include <QPoint>
#include <QSharedDataPointer>
#include <QSize>
#include <QString>
#include <QStringList>

class QIODevice;

namespace FS {
struct FileIdentity;
}

namespace IMG {

class DecodeBudget;
class ImageData;

// The image value passed between screens and threads: the pixels with what was
// learned while reading them (format, metadata, size before scaling, kind of
// source, frame count, resolution). Implicitly shared. Reading never throws and
// never reports: a failed read leaves a null image.
//
// Every read takes a size box or a pixel budget: a box counts only when both sides
// are above 0 and never enlarges; otherwise a non-zero budget caps width x height.
class Image
{
public:
    enum ImageType : qint32 { Normal = 0, RawSystem = 1, RawLibRaw = 2, Project = 3 };

    // Read flags.
    enum ReadFlag {
        KeepJpegColors = 1,  // JPEG: do not convert through an embedded RGB profile
        RawByContent = 2,    // recognise camera raw files by content, not only by extension
        LoaderRawPreview = 4,
        LoaderVideoPreview = 8,
        LoaderAudioPreview = 16,
        FitPixelBound = 32, // loader: a picture above pixelBound() is read reduced to it, not refused
        // Loader: a still whose whole read holds more than Loader::kLargeBytes
        // (wholeReadBytes()) is read fitted to the request's box; another whole, as
        // without the box (a HEIF then within the budget of previews).
        LoaderFitLarge = 64
    };

    Image();
    explicit Image(const QString &path);
    explicit Image(const QByteArray &data);
    explicit Image(const QImage &image);
    Image(const Image &other);
    Image &operator=(const Image &other);
    ~Image();

    void readFile(const QString &path, unsigned int maxPixels, int flags);
    void readFile(const QString &path, const QSize &size, int flags);
    // A reduced read within a budget (DecodeBudget::previews() for what the program
    // shows reduced): the decode holds its estimated bytes from the budget while it
    // runs, and a picture that no decode of fits within the whole budget is not
    // decoded at all (isTooLargeToPreview()). Without a budget, as readFile above.
    void readFile(const QString &path, const QSize &size, int flags, DecodeBudget *budget);
    void readMem(const QByteArray &data, unsigned int maxPixels, int flags);
    void readMem(const QByteArray &data, const QSize &size, int flags);
    void readQImage(const QImage &image, const QSize &originalSize);
    void clear();

    QImage qImage() const;
    void setQImage(const QImage &image);
    bool isNull() const;
    QString format() const;
    void setFormat(const QString &format);
    Exif exif() const;
    void setExif(const Exif &exif);
    QSize size() const;
    QSize originalSize() const;
    ImageType imageType() const;
    int imageCount() const;
    QPoint dpi() const;
    void setDpi(const QPoint &dpi);
    void setDpi(int x, int y);
    qint64 duration() const;
    void setDuration(qint64 duration);
    QString mimeType() const;
    QByteArray iccProfile() const;
    void setIccProfile(const QByteArray &profile);
    // The last read decoded the file but found its data damaged (a JPEG cut short or
    // with corrupt data): part of the picture is made up. Kept when the pixels are
    // replaced, so that it still says how the picture was opened.
    bool isDamaged() const;
    // The last read refused the picture: no decode of it fits the budget it was read
    // within (or, read whole without one by a reader of our own, it would hold far
    // more than its picture). The pixels are null; format() and originalSize() say
    // what the file holds (the size invalid where its header states none).
    bool isTooLargeToPreview() const;
    // The file the last read by path read, as it was when the read began (links
    // followed): false where the picture was not read from a file. What a save over
    // that file binds to (writeFile's read).
    bool sourceFile(FS::FileIdentity *identity) const;

    // ---- Writing (only the writable formats of the table; ids compare without case)
    // Encodes into data (cleared first) and writes the metadata back with the
    // written size and without the orientation tag. quality goes to the encoder
    // (0 to 100, -1 for its default).
    bool writeMem(QByteArray &data, const QString &format, int quality) const;
    // Encodes with writeMem and replaces the file in one step (a new file beside it,
    // renamed over it, keeping its permissions): a failed write leaves the old file.
    // With replace false the file must be new: a taken name fails and stays as it is.
    // With read (the identity of the file the picture was read from, or last written
    // to), only while the name shows that file as it was then: another file there, a
    // link of another user's, or the file changed meanwhile fails the write
    // (FS::WriteFailure::Changed) and leaves them as they are.
    bool writeFile(const QString &path, const QString &format, int quality, bool replace = true,
                   const FS::FileIdentity *read = nullptr) const;
    // The pixels as they will be encoded for the format: converted into the image's
    // colour profile (which then goes into the metadata copy) for JPEG, PNG and
    // TIFF, and laid over backgroundColorForNTF() where the format has no (or, for
    // GIF, only on-off) transparency.
    QImage _imageForWrite(const QString &format, Exif &metadata) const;

    // Folder of the colour profiles used while decoding; empty until set at start-up.
    static QString iccPath();
    static void setIccPath(const QString &path);
    // Colour under transparent pixels when writing a format without transparency.
    static QColor backgroundColorForNTF();
    static void setBackgroundColorForNTF(const QColor &color);

    // The most pixels a picture is decoded with; a larger one is refused, or read
    // reduced to this many where the reader is given the bound as its budget.
    static qint64 pixelBound();
    // Tests lower the bound; 0 or less restores it.
    static void setPixelBound(qint64 pixels);
    // What a user is told when path gave no picture: the file is missing or empty,
    // is no image, is larger than the pixel bound (naming the bound), or is damaged
    // (damaged true, or the reader failing on a file it recognised).
    static QString readFailureText(const QString &path, bool damaged);
    // The note for a picture read whole smaller than it is: reduced to the pixel
    // bound (its original size above it), or at the scale that fits within what a
    // whole read holds (ReadRequest::kWholeBytes); empty for a picture of its own
    // size. For what a whole read gave.
    static QString reducedReadText(const Image &image);

    // The size that a box or, without one, a pixel budget asks of a source; the
    // source size when neither shrinks it. Never enlarges; no side below 1.
    static QSize targetSize(const QSize &source, const QSize &box, unsigned int maxPixels);

    // The id of the reader of this layer that content beginning with these bytes
    // (16 are enough) is read by, whatever the file's name: "jpeg", "png", "gif",
    // "tiff", "bmp" or "psd"; empty for other content. Only other content is ever
    // handed to the toolkit's readers, whose decoders trust what a header claims.
    static QString _ownFormat(const QByteArray &head);

    // The size the header of the stream at the device's position states (invalid when
    // none), as the reader of its content reads it (_ownFormat), and without a reader
    // that makes a canvas to answer (Qt's WebP reader does for an animation); the
    // position is kept.
    static QSize _streamSize(QIODevice *device);

    // Whether every chunk of a PNG before its image data lies within the device;
    // true for other content and for devices that cannot be walked.
    static bool _pngChunksFit(QIODevice *device);

    // Decodes a stream: the one read behind every reduced picture (thumbnails, fitted
    // views, strips) and every stream read of a file. A smaller picture than the
    // stream's is made while it decodes wherever the format allows: JPEG by the
    // decoder's DCT scaling and the rest of the way by area (BoxReducer), and WebP,
    // PNG, TIFF, BMP, PSD and GIF through readers of their own (ReadRequest in,
    // Decoded out), which give every read of them whole or reduced, each pixel of a
    // reduced one the mean of the area it covers (a WebP without a profile scaled by
    // libwebp; a TIFF, BMP or PNG with missing data, and a GIF whose first frame the
    // data ends in or gives out in, marked damaged; a GIF composed through its frames
    // store, GifAnimation, never above GifAnimation::kMaxCanvasPixels); other formats
    // through Qt's readers deciding by content, scaled on the way where the reader
    // can. Pixels stored in an embedded RGB profile (JPEG, PNG, TIFF, WebP), and greys
    // in a grey one (JPEG, PNG, TIFF), come back in sRGB, converted before they are
    // averaged (a JPEG's once the decoder has scaled them), each reader handing its
    // profile to the one ProfileTransform. damaged
    // as Jpeg::readImage gives it for a JPEG. With a budget, the decode holds its
    // bytes from it while it runs (the own readers every buffer they allocate, the
    // others an estimate), and the picture comes back at the target size (scaled
    // here when the reader could not), so that nothing larger outlives the hold; a
    // picture whose decode does not fit within the whole budget is not decoded:
    // image stays null, format and originalSize are the file's, and tooLarge is set.
    // An own reader's whole read without a budget that would hold far more than its
    // picture (a tile far larger than it) is refused alike.
    static void _readImage(QIODevice *device, const QSize &size, unsigned int maxPixels, QString *format,
                           QSize *originalSize, ImageType *imageType, int *imageCount, QImage *image, int flags,
                           bool *damaged = nullptr, DecodeBudget *budget = nullptr, bool *tooLarge = nullptr);

    // ---- Format table helpers (ids and extensions compare without regard to case)
    static QStringList formatList(bool writableOnly);
    static QString extensionFromFormat(const QString &format);
    static QStringList extensionListFromFormat(const QString &format);
    static QStringList extensionListFromFormatList(const QList<QString> &formats);
    static QString formatFromExtension(const QString &extension);
    static QString formatFromFilePath(const QString &path);
    static bool isRawFormat(const QString &path);
    static bool isWritableFormat(const QString &format, bool *raw = nullptr);
    // Video and audio clips, told by the extension (the media tables).
    static bool isVideoFormat(const QString &path);
    static bool isAudioFormat(const QString &path);
    // Pixel size of an image file as shown upright, without decoding its pixels.
    static QSize imageSizeFromPath(const QString &path);
    // The bytes a whole read of an image file holds at its peak, as its header says:
    // its picture at 4 bytes a pixel and what its decoder holds beside it (a JPEG's
    // coefficients where the decoder keeps those of the whole picture, a TIFF's band
    // of tiles or strips, a HEIF's planes); 0 when the header states no size. At a
    // scale (a denominator of each side), as the read made smaller to fit within
    // ReadRequest::kWholeBytes holds.
    static qint64 wholeReadBytes(const QString &path, int scale = 1);
    static QString fileDialogFilter(const QString &format);
    static QString fileDialogOpenFilter(const QList<QString> &formats, const QList<QString> &extraExtensions);
    static QString fileDialogSaveFilter(const QList<QString> &formats, const QString &selectedFormat);

private:
    void _readFile(const QString &path, const QSize &size, unsigned int maxPixels, int flags,
                   DecodeBudget *budget = nullptr);
    void _readMem(const QByteArray &data, const QSize &size, unsigned int maxPixels, int flags);
    void _readImagePost(const QSize &size, unsigned int maxPixels, bool fixOrientation);

    QSharedDataPointer<ImageData> d;
};

} // namespace IMG

Q_DECLARE_METATYPE(IMG::Image)
