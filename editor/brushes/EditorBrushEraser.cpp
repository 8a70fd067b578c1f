/*
 * Enters the eraser as type 5 and answers each filter request with a fully transparent block of
 * the asked size, ignoring the source, so no real filtering takes place.
 */
#include "EditorBrushEraser.h"

#include "EditorBrushFactory.h"
#include "ImageUtil.h"

LV_EDITOR_BRUSH(EditorBrushEraser, 5, {});

EditorBrushEraser::EditorBrushEraser()
{
    // Clears the low eight flags first, so of those only the three named next stay set.
    setFlags(0xff, false);
    setFlags(UsesHardness | HasPlusMinus | HasUndo, true);
    restoreConfig();
}

QString EditorBrushEraser::name() const
{
    return tr("brush/eraser");
}

QSize EditorBrushEraser::blockSize(const QSize &) const
{
    return QSize(512, 512);
}

QImage EditorBrushEraser::processImage(const QImage &, const QRect &rect, const QVariantMap &, int, int)
{
    return ImageUtil::newTransparentImage(rect.size(), QImage::Format_ARGB32_Premultiplied);
}
