#include "IMGImage.h"
#include "IMGLVQ.h"
#include "IMGLVQArchive.h"
#include "ZipUtil.h"

namespace IMG {
namespace LVQ {

namespace {
const char kInfoEntry[] = "lvqinfo.json";

// Tighter bounds than the archive's for the entries that are small: the information
// entry is a few lines, thumbnails and the metadata JPEG are small.
constexpr qint64 kMaxInfoSize = 1 << 20;
constexpr qint64 kMaxSmallEntrySize = qint64(64) << 20;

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
    Archive archive;
    QVariantMap info;
    QSize size;

    bool open(const QString &path)
    {
        if (archive.open(path) != Archive::Opened)
            return false;
        QByteArray text;
        if (!archive.read(QString::fromLatin1(kInfoEntry), &text, kMaxInfoSize))
            return false;
        info = decodeInfo(text);
        return checkInfo(info, &size);
    }

    QString entryName(const char *key) const { return info.value(QString::fromLatin1(key)).toString(); }

    // Reads the entry the information names under key; false when it names none or
    // the entry cannot be read within maxSize.
    bool readNamed(const char *key, QByteArray *out, qint64 maxSize = kMaxEntrySize) const
    {
        const QString name = entryName(key);
        return !name.isEmpty() && archive.read(name, out, maxSize);
    }

    // The picture the information names under key, within the file's pixel budget.
    QImage readPicture(const char *key, qint64 maxSize) const
    {
        QByteArray bytes;
        return readNamed(key, &bytes, maxSize) ? decodeImage(bytes, archive.pixelBudget()) : QImage();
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
    return project.open(path) ? project.size : QSize(-1, -1);
}

QImage readFile(const QString &path, QByteArray *metadata)
{
    Project project;
    QByteArray bytes;
    if (!project.open(path) || !project.readNamed("image", &bytes))
        return QImage();
    const QImage picture = decodeImage(bytes, project.archive.pixelBudget());
    bytes.clear();
    project.readMetadata(metadata);
    return picture;
}

QImage readThumbnail(const QString &path, unsigned int maxPixels, QSize *size, QByteArray *metadata)
{
    Project project;
    if (!project.open(path))
        return QImage();
    *size = project.size;
    QImage thumbnail = project.readPicture("thumbnail", kMaxSmallEntrySize);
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
    if (project.open(path))
        project.readMetadata(&bytes);
    return bytes;
}

bool writeMetaJpeg(const QString &path, const QByteArray &jpeg)
{
    Project project;
    if (!project.open(path))
        return false;
    ZipArchive zip(zip_open_qt(path, 0, nullptr));
    if (!zip)
        return false;
    zip_t *archive = zip.get();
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
    return zip.close();
}

} // namespace LVQ
} // namespace IMG
