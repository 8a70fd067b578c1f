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

// An opened project whose information checked out; the archive stays open while
// this lives.
struct Project
{
    ZipArchive zip;
    QVariantMap info;
    QSize size;

    bool open(const QString &path, int flags)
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

    QString entryName(const char *key) const { return info.value(QString::fromLatin1(key)).toString(); }

    // Reads the entry the information names under key; false when it names none or
    // the entry cannot be read within maxSize.
    bool readNamed(const char *key, QByteArray *out, zip_uint64_t maxSize) const
    {
        const QString name = entryName(key);
        return !name.isEmpty() && readEntry(zip.get(), name, out, maxSize);
    }

    // The metadata JPEG into *metadata when the project names one.
    void readMetadata(QByteArray *metadata) const { readNamed("meta", metadata, kMaxSmallEntrySize); }
};
} // namespace

bool isProjectPath(const QString &path)
{
    return path.endsWith(QLatin1String(".lvqprj"), Qt::CaseInsensitive);
}

QSize readSize(const QString &path)
{
    Project project;
    return project.open(path, ZIP_RDONLY) ? project.size : QSize(-1, -1);
}

QImage readFile(const QString &path, QByteArray *metadata)
{
    Project project;
    QByteArray bytes;
    if (!project.open(path, ZIP_RDONLY) || !project.readNamed("image", &bytes, kMaxPictureSize))
        return QImage();
    const QImage picture = decodeImage(bytes);
    bytes.clear();
    project.readMetadata(metadata);
    return picture;
}

QImage readThumbnail(const QString &path, unsigned int maxPixels, QSize *size, QByteArray *metadata)
{
    Project project;
    if (!project.open(path, ZIP_RDONLY))
        return QImage();
    *size = project.size;
    QByteArray bytes;
    if (!project.readNamed("thumbnail", &bytes, kMaxSmallEntrySize))
        return QImage();
    QImage thumbnail = decodeImage(bytes);
    if (thumbnail.isNull())
        return QImage();
    const QSize target = Image::targetSize(thumbnail.size(), QSize(), maxPixels);
    if (target != thumbnail.size())
        thumbnail = thumbnail.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    project.readMetadata(metadata);
    return thumbnail;
}

QByteArray readMetaJpeg(const QString &path)
{
    Project project;
    QByteArray bytes;
    if (project.open(path, ZIP_RDONLY))
        project.readMetadata(&bytes);
    return bytes;
}

bool writeMetaJpeg(const QString &path, const QByteArray &jpeg)
{
    Project project;
    if (!project.open(path, 0))
        return false;
    zip_t *archive = project.zip.get();
    const zip_int64_t index = zip_name_locate(archive, project.entryName("meta").toUtf8().constData(), 0);
    if (index < 0)
        return false;
    // libzip refers to the bytes until the archive is closed below.
    zip_source_t *source = zip_source_buffer(archive, jpeg.constData(), zip_uint64_t(jpeg.size()), 0);
    if (!source)
        return false;
    if (zip_file_replace(archive, zip_uint64_t(index), source, ZIP_FL_ENC_UTF_8) != 0) {
        zip_source_free(source);
        return false;
    }
    return project.zip.close();
}

} // namespace LVQ
} // namespace IMG
