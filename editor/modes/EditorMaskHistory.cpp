/*
 * Packs a bitmap as a brush mask into an in-memory project container and puts it on the clipboard.
 */
#include "EditorMaskHistory.h"

#include "EditorMaskContext.h"
#include "MimeUtils.h"
#include "ProjectWriter.h"

#include <QVariantMap>

void EditorMaskHistory::copyBitmap(QWidget *widget, const QImage &bitmap, bool invert)
{
    if (bitmap.isNull())
        return;
    QImage mask
        = bitmap.format() == QImage::Format_Alpha8 ? bitmap : bitmap.convertToFormat(QImage::Format_Alpha8);
    if (mask.isNull())
        return;
    if (invert) {
        for (int y = 0; y < mask.height(); ++y) {
            // scanLine detaches the shared pixel data, so the caller's bitmap keeps its values
            // while the copy turns, say, 200 into 55.
            uchar *line = mask.scanLine(y);
            for (int x = 0; x < mask.width(); ++x)
                line[x] = uchar(255 - line[x]);
        }
    }
    QVariantMap package;
    package.insert(QStringLiteral("version"), PackageVersion);
    package.insert(QStringLiteral("mask"), EditorMaskContext::makeEmptyBrushParameters(mask.size(), mask));
    ProjectWriter writer;
    writer.setOptions(ProjectWriter::CompactJson | ProjectWriter::RawImageBlocks, true);
    writer.add(QLatin1String(PackageEntry), package);
    const QByteArray bytes = writer.saveToMemory();
    // When saving gives no bytes, the method stops before the clipboard is touched.
    if (bytes.isEmpty())
        return;
    MimeUtils::copyDataToClipboard(widget, QLatin1String(MaskMimeType), bytes, QString(), QImage());
}
