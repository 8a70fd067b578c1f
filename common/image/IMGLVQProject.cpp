#include "IMGImage.h"
#include "IMGLVQ.h"
#include "ZipUtil.h"

namespace IMG {
namespace LVQ {

namespace {
const char kInfoEntry[] = "lvqinfo.json";

// Bounds on what a project file may make us allocate. The information entry is a
// few lines; thumbnails and the metadata JPEG are small; pictures are large.
constexpr zip_uint64_t kMaxInfoSize = 1 << 20;
constexpr zip_uint64_t kMaxSmallEntrySize = zip_uint64_t(64) << 20;
constexpr zip_uint64_t kMaxPictureSize = zip_uint64_t(1) << 30;

bool readEntry(zip_t *archive, const QString &name, QByteArray *out, zip_uint64_t maxSize)
{
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat(archive, name.toUtf8().constData(), 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE) &&
        st.size > maxSize) {
        out->clear();
        return false;
    }
    return zip_fread_qt(archive, name, out);
}

// The checks every operation starts with: a version below 2 and a positive size.
bool checkInfo(const QVariantMap &info, QSize *size)
{
    if (info.isEmpty() || info.value(QStringLiteral("version")).toInt() >= 2)
        return false;
    const int w = info.value(QStringLiteral("width")).toInt();
    const int h = info.value(QStringLiteral("height")).toInt();
    if (w <= 0 || h <= 0)
        return false;
    *size = QSize(w, h);
    return true;
}

// Opens the project and checks its information; the archive stays open on success.
bool openProject(const QString &path, int flags, ZipArchive &zip, QVariantMap &info, QSize &size)
{
    zip.reset(zip_open_qt(path, flags, nullptr));
    if (!zip)
        return false;
    QByteArray text;
    if (!readEntry(zip.get(), QString::fromLatin1(kInfoEntry), &text, kMaxInfoSize))
        return false;
    info = decodeInfo(text);
    return checkInfo(info, &size);
}

QString entryName(const QVariantMap &info, const char *key)
{
    return info.value(QString::fromLatin1(key)).toString();
}

// Reads the metadata JPEG into *metadata when the project names one.
void readMetadata(zip_t *archive, const QVariantMap &info, QByteArray *metadata)
{
    const QString meta = entryName(info, "meta");
    if (!meta.isEmpty())
        readEntry(archive, meta, metadata, kMaxSmallEntrySize);
}
} // namespace

QSize readSize(const QString &path)
{
    ZipArchive zip;
    QVariantMap info;
    QSize size;
    if (!openProject(path, ZIP_RDONLY, zip, info, size))
        return QSize(-1, -1);
    return size;
}

QImage readFile(const QString &path, QByteArray *metadata)
{
    ZipArchive zip;
    QVariantMap info;
    QSize size;
    if (!openProject(path, ZIP_RDONLY, zip, info, size))
        return QImage();
    const QString image = entryName(info, "image");
    QByteArray bytes;
    if (image.isEmpty() || !readEntry(zip.get(), image, &bytes, kMaxPictureSize))
        return QImage();
    const QImage picture = decodeImage(bytes);
    bytes.clear();
    readMetadata(zip.get(), info, metadata);
    return picture;
}

QImage readThumbnail(const QString &path, unsigned int maxPixels, QSize *size, QByteArray *metadata)
{
    ZipArchive zip;
    QVariantMap info;
    QSize pictureSize;
    if (!openProject(path, ZIP_RDONLY, zip, info, pictureSize))
        return QImage();
    *size = pictureSize;
    const QString thumbnail = entryName(info, "thumbnail");
    QByteArray bytes;
    if (thumbnail.isEmpty() || !readEntry(zip.get(), thumbnail, &bytes, kMaxSmallEntrySize))
        return QImage();
    Image image;
    image.readMem(bytes, maxPixels, 0);
    if (image.isNull())
        return QImage();
    readMetadata(zip.get(), info, metadata);
    return image.qImage();
}

QByteArray readMetaJpeg(const QString &path)
{
    ZipArchive zip;
    QVariantMap info;
    QSize size;
    QByteArray bytes;
    if (openProject(path, ZIP_RDONLY, zip, info, size))
        readMetadata(zip.get(), info, &bytes);
    return bytes;
}

bool writeMetaJpeg(const QString &path, const QByteArray &jpeg)
{
    ZipArchive zip;
    QVariantMap info;
    QSize size;
    if (!openProject(path, 0, zip, info, size))
        return false;
    const zip_int64_t index = zip_name_locate(zip.get(), entryName(info, "meta").toUtf8().constData(), 0);
    if (index < 0)
        return false;
    // libzip refers to the bytes until the archive is closed below.
    zip_source_t *source = zip_source_buffer(zip.get(), jpeg.constData(), zip_uint64_t(jpeg.size()), 0);
    if (!source)
        return false;
    if (zip_file_replace(zip.get(), zip_uint64_t(index), source, ZIP_FL_ENC_UTF_8) != 0) {
        zip_source_free(source);
        return false;
    }
    return zip.close();
}

} // namespace LVQ
} // namespace IMG
