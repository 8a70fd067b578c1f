// Filter object states as projects, the clipboard and the remembered style bring
// them: typed JSON text restored into a filter object over a 64 x 64 picture, then
// one rendering of what it asks for. The restored numbers must lie in their
// ranges, and the rendering must be empty or a tile of the size the rectangle
// gives, with premultiplied pixels.
#include "FuzzSupport.h"
#include "LeakSuppressions.h"

#include "EditorObjectFilterItem.h"
#include "FilterObjectFilterWorker.h"
#include "FilterWorkerController.h"
#include "IMGHolder.h"
#include "JsonConverter.h"

#include <cstdlib>

LV_FUZZ_INITIALIZE

namespace {

QImage filterFuzzBase()
{
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            image.setPixel(x, y, qPremultiply(qRgba(x * 4, y * 4, (x ^ y) * 4, 128 + x)));
    return image;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    uint8_t control = 0;
    QByteArray rest;
    if (!LvFuzz::splitInput(data, size, 64 * 1024, &control, &rest))
        return 0;
    const QVariantMap map = JsonConverter::jsonStringToMap(QString::fromUtf8(rest), nullptr);

    static IMG::Holder holder;
    if (holder.image().isNull())
        holder.setImage(filterFuzzBase());
    EditorObjectFilterItem item(&holder, nullptr);
    const EditorObjectItem::StateType type = (control & 1) ? EditorObjectItem::StateType::Project
                                                           : EditorObjectItem::StateType::Full;
    item.restoreState(map, type);
    if (item.filterStrength() < 1 || item.filterStrength() > 100 || item.dropShadowAngle() < 0
        || item.dropShadowAngle() > 360 || item.dropShadowLength() < 1 || item.dropShadowLength() > 100
        || item.dropShadowRadius() < 0 || item.dropShadowRadius() > 100)
        abort();

    // The request the item sends, made as it makes it.
    const QRectF r = item.rect();
    const QPointF pos = item.mapToScene(r.center()) - holder.imageRect().topLeft();
    const QRectF sampling(pos.x() - r.width() / 2, pos.y() - r.height() / 2, r.width(), r.height());
    const QSize tile = FilterObjectFilterWorker::tileSize(sampling);
    // Large tiles only cost time: the size rule is what matters for them.
    if (qint64(tile.width()) * tile.height() > 256 * 256)
        return 0;

    FilterWorkerController controller(2);
    FilterObjectFilterWorker worker;
    worker.setController(&controller);
    const QImage result = worker.processImage(holder.image(),
        { { "rect", sampling }, { "angle", item.angle() }, { "filter", item.filterType() },
          { "strength", item.filterStrength() }, { "shape", item.filterShape() } },
        0, 100);
    worker.setController(nullptr);
    if (result.isNull())
        return 0;
    if (result.size() != tile || result.format() != QImage::Format_ARGB32_Premultiplied)
        abort();
    for (int y = 0; y < result.height(); ++y) {
        const QRgb *row = reinterpret_cast<const QRgb *>(result.constScanLine(y));
        for (int x = 0; x < result.width(); ++x) {
            const int a = qAlpha(row[x]);
            if (qRed(row[x]) > a || qGreen(row[x]) > a || qBlue(row[x]) > a)
                abort();
        }
    }
    return 0;
}
