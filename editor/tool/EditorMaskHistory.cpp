/*
 * Keeps finished masks in a process-wide list and moves masks through the clipboard, both as the
 * parameter map that the mask item hands out and loads again. Copying wraps the map in a versioned
 * container and puts its bytes on the clipboard. Pasting unwraps and checks them before the item
 * sees anything. Each step that finds nothing usable returns quietly, so callers get no error to
 * handle.
 */
#include "EditorMaskHistory.h"

#include "EditorMaskContext.h"
#include "EditorMaskItem.h"
#include "MimeUtils.h"
#include "ProjectReader.h"
#include "ProjectWriter.h"

#include <QMimeData>
#include <QVariantMap>

namespace {

struct MaskHistoryEntry
{
    QVariantMap parameters;
    QImage thumbnail;
};

QList<MaskHistoryEntry> &maskHistoryList()
{
    static QList<MaskHistoryEntry> list;
    return list;
}

const QSize kThumbnailSize(128, 128);

// Declared ahead because sameMap() and sameValue() call each other for nested maps.
bool sameValue(const QVariant &a, const QVariant &b);

bool sameMap(const QVariantMap &a, const QVariantMap &b)
{
    // With equal sizes, finding each key of a in b proves that the key sets match, so b needs no
    // pass of its own.
    if (a.size() != b.size())
        return false;
    for (auto it = a.cbegin(); it != a.cend(); ++it) {
        const auto other = b.constFind(it.key());
        if (other == b.cend() || !sameValue(it.value(), other.value()))
            return false;
    }
    return true;
}

// Maps compare entry by entry and images by their pixels.
bool sameValue(const QVariant &a, const QVariant &b)
{
    if (a.userType() == QMetaType::QVariantMap && b.userType() == QMetaType::QVariantMap)
        return sameMap(a.toMap(), b.toMap());
    if (a.userType() == QMetaType::QImage && b.userType() == QMetaType::QImage)
        return a.value<QImage>() == b.value<QImage>();
    return a == b;
}

} // namespace

int EditorMaskHistory::count()
{
    return maskHistoryList().size();
}

QList<QImage> EditorMaskHistory::thumbnailList()
{
    QList<QImage> list;
    for (const MaskHistoryEntry &entry : maskHistoryList())
        list.append(entry.thumbnail);
    return list;
}

void EditorMaskHistory::add(EditorMaskItem *item)
{
    if (!item || !item->isModified())
        return;
    const QVariantMap parameters = item->parameters();
    QList<MaskHistoryEntry> &list = maskHistoryList();
    // The comparison stops at the newest entry: adding A, B and then A again keeps both copies of
    // A. It also runs before the thumbnail is rendered, so a repeat costs no drawing.
    if (!list.isEmpty() && sameMap(list.first().parameters, parameters))
        return;
    list.prepend({parameters, item->thumbnailImage(kThumbnailSize)});
    // The newest entry is at the front, so trimming at the back drops the oldest: an eleventh mask
    // pushes out the first.
    while (list.size() > maxHistory())
        list.removeLast();
}

void EditorMaskHistory::load(EditorMaskItem *item, int index)
{
    const QList<MaskHistoryEntry> &list = maskHistoryList();
    if (!item || index < 0 || index >= list.size())
        return;
    item->loadParameters(list.at(index).parameters);
}

bool EditorMaskHistory::canCopy(EditorMaskItem *item)
{
    return item && item->isModified();
}

QByteArray EditorMaskHistory::packageBytes(const QVariantMap &mask)
{
    QVariantMap package;
    package.insert(QStringLiteral("version"), PackageVersion);
    package.insert(QStringLiteral("mask"), mask);
    ProjectWriter writer;
    writer.setOptions(ProjectWriter::CompactJson | ProjectWriter::RawImageBlocks, true);
    writer.add(QLatin1String(PackageEntry), package);
    return writer.saveToMemory();
}

QVariantMap EditorMaskHistory::packageMask(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return QVariantMap();
    QVariantMap package;
    {
        ProjectReader reader;
        reader.loadFromMemory(bytes);
        if (!reader.get(QLatin1String(PackageEntry), package))
            return QVariantMap();
    }
    const QVariant version = package.value(QStringLiteral("version"));
    bool ok = false;
    // A missing or non-numeric version fails the conversion and is refused like a different
    // number.
    if (version.toInt(&ok) != PackageVersion || !ok)
        return QVariantMap();
    const QVariant mask = package.value(QStringLiteral("mask"));
    if (mask.userType() != QMetaType::QVariantMap)
        return QVariantMap();
    return mask.toMap();
}

void EditorMaskHistory::copy(QWidget *widget, EditorMaskItem *item)
{
    if (!canCopy(item))
        return;
    const QByteArray bytes = packageBytes(item->parameters());
    if (bytes.isEmpty())
        return;
    MimeUtils::copyDataToClipboard(widget, QLatin1String(MaskMimeType), bytes, QString(), QImage());
}

void EditorMaskHistory::copyBitmap(QWidget *widget, const QImage &bitmap, bool invert)
{
    if (bitmap.isNull())
        return;
    // An Alpha8 image has one byte per pixel, which the inversion below relies on.
    QImage mask
        = bitmap.format() == QImage::Format_Alpha8 ? bitmap : bitmap.convertToFormat(QImage::Format_Alpha8);
    if (mask.isNull())
        return;
    if (invert) {
        for (int y = 0; y < mask.height(); ++y) {
            // scanLine() on the non-const copy detaches it, so the caller's bitmap keeps its
            // pixels. Going row by row also steps over the padding at the end of a scan line. An
            // alpha of 200 becomes 55.
            uchar *line = mask.scanLine(y);
            for (int x = 0; x < mask.width(); ++x)
                line[x] = uchar(255 - line[x]);
        }
    }
    const QByteArray bytes = packageBytes(EditorMaskContext::makeEmptyBrushParameters(mask.size(), mask));
    if (bytes.isEmpty())
        return;
    MimeUtils::copyDataToClipboard(widget, QLatin1String(MaskMimeType), bytes, QString(), QImage());
}

bool EditorMaskHistory::canPaste()
{
    return MimeUtils::hasMimeTypeInClipboard(QLatin1String(MaskMimeType));
}

void EditorMaskHistory::paste(EditorMaskItem *item)
{
    if (!item || !canPaste())
        return;
    const QMimeData *data = MimeUtils::clipboardMimeData();
    if (!data)
        return;
    const QVariantMap mask = packageMask(data->data(QLatin1String(MaskMimeType)));
    // An empty map stands for a refused package as well as for one with an empty mask; in both
    // cases the item keeps the mask it has.
    if (mask.isEmpty())
        return;
    item->loadParameters(mask);
}
