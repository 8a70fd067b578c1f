#include "IMGDecodeBudget.h"
#include "IMGImage.h"
#include "IMGLVQ.h"
#include "IMGLVQArchive.h"
#include "ZipUtil.h"

namespace IMG {
namespace LVQ {

namespace {
const char kInfoEntry[] = "lvqinfo.json";
// A PNG's header chunk, or a raw block's header, lies within an entry's first bytes.
constexpr int kHeadBytes = 64;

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
    QByteArray head;
    if (!project.open(path) || !project.archive.readHead(project.entryName("image"), kHeadBytes, &head))
        return QSize(-1, -1);
    const QSize stored = imageSize(head);
    return stored.isValid() ? stored : QSize(-1, -1);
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

QImage readFile(const QString &path, const QSize &box, unsigned int maxPixels, QByteArray *metadata, QSize *size,
                DecodeBudget *budget, bool *tooLarge)
{
    if (tooLarge)
        *tooLarge = false;
    Project project;
    QByteArray head;
    if (!project.open(path) || !project.archive.readHead(project.entryName("image"), kHeadBytes, &head))
        return QImage();
    // What the picture decodes to, and what its read holds, before the entry is read.
    const QSize stored = imageSize(head);
    if (!stored.isValid())
        return QImage();
    *size = stored;
    const QSize target = Image::targetSize(stored, box, maxPixels);
    const DecodeBudget::Hold hold(budget, qMax<qint64>(0, project.archive.entrySize(project.entryName("image")))
                                              + decodeBytes(head, target));
    if (!hold.isGranted()) {
        if (tooLarge)
            *tooLarge = true;
        return QImage();
    }
    QByteArray bytes;
    if (!project.readNamed("image", &bytes) || imageSize(bytes) != stored)
        return QImage();
    const QImage picture = decodeImage(bytes, project.archive.pixelBudget(), target);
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
    QByteArray bytes;
    if (!project.readNamed("thumbnail", &bytes, kMaxSmallEntrySize))
        return QImage();
    const QSize stored = imageSize(bytes);
    if (!stored.isValid() || qint64(stored.width()) * stored.height() > kMaxThumbnailPixels)
        return QImage();
    const QImage thumbnail =
        decodeImage(bytes, project.archive.pixelBudget(), Image::targetSize(stored, QSize(), maxPixels));
    if (thumbnail.isNull())
        return QImage();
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
    const auto meta = project.archive.entries().constFind(project.entryName("meta"));
    if (meta == project.archive.entries().constEnd())
        return false;
    // The project written anew: every other entry copied from the old file as it is
    // stored (stored entries stay stored), the metadata entry from the bytes.
    zip_t *old = project.archive.get();
    const zip_int64_t count = zip_get_num_entries(old, 0);
    const ZipWriteResult result = zip_write_qt(path, [&](zip_t *zip) {
        for (zip_int64_t i = 0; i < count; ++i) {
            const zip_uint64_t index = zip_uint64_t(i);
            zip_stat_t st;
            zip_stat_init(&st);
            if (zip_stat_index(old, index, 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME))
                return false;
            const bool replaced = index == meta.value();
            zip_source_t *source = replaced ? zip_source_buffer(zip, jpeg.constData(), zip_uint64_t(jpeg.size()), 0)
                                            : zip_source_zip(zip, old, index, 0, 0, -1);
            if (!source)
                return false;
            const zip_int64_t added = zip_file_add(zip, st.name, source, ZIP_FL_ENC_UTF_8);
            if (added < 0) {
                zip_source_free(source);
                return false;
            }
            if (!replaced && (st.valid & ZIP_STAT_COMP_METHOD) && st.comp_method == ZIP_CM_STORE
                && zip_set_file_compression(zip, zip_uint64_t(added), ZIP_CM_STORE, 0) != 0)
                return false;
        }
        return true;
    });
    return result.step == ZipWriteResult::Done;
}

} // namespace LVQ
} // namespace IMG
