/*
 * Allocates, replaces or drops the record's two images; when a size yields no image, as an empty
 * one does, the image stays null and the fill is skipped.
 */
#include "EditorMaskSource.h"

void EditorMaskSource::reset()
{
    mSource = QImage();
    mBitmap = QImage();
}

void EditorMaskSource::reset(const QImage &source)
{
    mSource = source;
    mBitmap = QImage();
}

void EditorMaskSource::createSource(const QSize &size)
{
    mSource = QImage(size, QImage::Format_ARGB32_Premultiplied);
    if (!mSource.isNull())
        mSource.fill(Qt::transparent);
}

void EditorMaskSource::createBitmap(const QSize &size)
{
    mBitmap = QImage(size, QImage::Format_Alpha8);
    if (!mBitmap.isNull())
        mBitmap.fill(0);
}
