// Decoration maps from project files, batch recipes and the history: typed JSON
// into the edited picture item, which must keep its extent finite, never render
// past its cap, and write back the decoration it read.
#include "FuzzSupport.h"
#include "LeakSuppressions.h"

#include "EditorImageItem.h"
#include "JsonConverter.h"

#include <QPainter>

#include <cmath>
#include <cstdlib>

LV_FUZZ_INITIALIZE

namespace {

bool finite(const QRectF &r)
{
    return std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width()) && std::isfinite(r.height());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    uint8_t control = 0;
    QByteArray rest;
    if (!LvFuzz::splitInput(data, size, 64 * 1024, &control, &rest))
        return 0;
    const QVariantMap map = JsonConverter::jsonStringToMap(QString::fromUtf8(rest), nullptr);

    QImage picture(64, 48, QImage::Format_ARGB32_Premultiplied);
    picture.fill(QColor(200, 60, 30));
    EditorImageItem item;
    item.setImage(picture);
    item.setDecorationPixelScale((control & 4) ? 0.5 : 1.0);
    const bool immediate = control & 2;
    if (control & 1)
        item.restoreState(map, immediate);
    else
        item.restoreDecoration(map, immediate);

    const QRectF bounds = item.boundingRect();
    if (!finite(bounds) || !finite(item.boundingRectFor(item.imageRect())))
        abort();

    // What was read is written back and reads again as the same decoration.
    const QVariant state = item.state(control & 8);
    EditorImageItem again;
    again.setImage(picture);
    again.restoreState(state, false);
    if (again.state(control & 8) != state)
        abort();

    EditorImageItem::RenderError error = EditorImageItem::RenderOk;
    if (!EditorImageItem::isRenderable(bounds)) {
        if (!item.renderImage(&error).isNull() || error != EditorImageItem::RenderTooLarge)
            abort();
    } else if (bounds.width() * bounds.height() <= 1 << 20) {
        const QImage out = item.renderImage(&error);
        if (out.isNull() || out.size() != bounds.toAlignedRect().size())
            abort();
    }

    // A thumbnail-sized paint of any extent.
    QImage thumb(64, 64, QImage::Format_ARGB32_Premultiplied);
    thumb.fill(Qt::transparent);
    QPainter painter(&thumb);
    const double scale = 64.0 / qMax(1.0, qMax(bounds.width(), bounds.height()));
    painter.scale(scale, scale);
    painter.translate(-bounds.topLeft());
    item.paint(&painter, bounds);
    return 0;
}
