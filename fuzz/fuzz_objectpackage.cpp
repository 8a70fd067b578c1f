// Objects from outside the program into an object layer with a picture holder: the
// first byte picks the way in (modulo 3): 0 the bytes as the object clipboard
// package ("application/x-lumivandra-object") handed to pasteItemFromClipboard; 1 the
// bytes as the typed JSON of the package's map, written into a package first, so
// that the fuzzer reaches the entry itself; 2 the bytes as typed JSON whose "object"
// value is a project object list for loadProject. Shapes ("shape"), magnifiers
// ("glass", over a small picture in the layer's holder), texts ("text") and pictures
// ("image") are the program's own. Whatever arrives, the objects on the layer must
// have finite geometry, a magnifier's zoom and stroke must lie in their ranges, a
// text's height and natural size must be finite, a shape's bounds and shadow lengths
// must be finite, a picture's sticker must lie under the resource root and its SVG
// data and vector raster within their bounds, flattening must give a bounded picture
// or none, and the list must read back to as many objects as were written.
#include "FuzzSupport.h"
#include "LeakSuppressions.h"

#include "CoResource.h"
#include "EditorObjectControlItem.h"
#include "EditorObjectGlassItem.h"
#include "EditorObjectImageItem.h"
#include "EditorObjectShapeItem.h"
#include "EditorObjectTextItem.h"
#include "GraphicsScene.h"
#include "GraphicsView.h"
#include "IMGHolder.h"
#include "JsonConverter.h"
#include "ProjectWriter.h"

#include <QApplication>
#include <QGraphicsRectItem>
#include <QMimeData>

#include <cmath>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    // The layer needs a view, so a widget application; never destroyed (see FuzzSupport.h).
    static QApplication *app = new QApplication(*argc, *argv);
    (void)app;
    return 0;
}

namespace
{

bool finiteObject(const EditorObjectItem *item)
{
    const QRectF r = item->rect();
    const QPointF p = item->pos();
    return std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width())
        && std::isfinite(r.height()) && std::isfinite(p.x()) && std::isfinite(p.y())
        && std::isfinite(item->rotation());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    uint8_t control = 0;
    QByteArray rest;
    if (!LvFuzz::splitInput(data, size, 256 * 1024, &control, &rest))
        return 0;

    GraphicsView view;
    view.graphicsScene()->setSceneRect(-100, -100, 600, 500);
    auto *layer = new EditorObjectControlItem(&view, nullptr);
    view.graphicsScene()->addItem(layer);
    IMG::Holder holder;
    QImage picture(64, 48, QImage::Format_ARGB32_Premultiplied);
    picture.fill(QColor(90, 140, 210));
    holder.setImage(picture);
    layer->setBaseImageHolder(&holder);
    layer->setImageRect(QRectF(0, 0, 400, 300));
    layer->enter();

    const int way = control % 3;
    if (way == 2) {
        const QVariantMap map = JsonConverter::jsonStringToMap(QString::fromUtf8(rest), nullptr);
        layer->loadProject(map.value(QStringLiteral("object")));
    } else {
        QByteArray package = rest;
        if (way == 1) {
            ProjectWriter writer;
            writer.setOptions(ProjectWriter::CompactJson | ProjectWriter::RawImageBlocks, true);
            writer.add(QStringLiteral("lvqobject.json"),
                JsonConverter::jsonStringToMap(QString::fromUtf8(rest), nullptr));
            package = writer.saveToMemory();
        }
        QMimeData mime;
        mime.setData(QLatin1String(EditorObjectLayer::ObjectMimeType), package);
        int type = -1;
        EditorObjectItem *item = layer->pasteItemFromClipboard(&mime, &type);
        if (type < 0 || (item && !layer->isActiveItem(item)))
            abort();
    }

    const QList<EditorObjectItem *> items = layer->activeItemList(false);
    if (items.size() > EditorObjectControlItem::kMaxProjectItems)
        abort();
    for (const EditorObjectItem *item : items) {
        if (!finiteObject(item))
            abort();
        if (const auto *glass = qobject_cast<const EditorObjectGlassItem *>(item)) {
            const QPointF source = glass->innerHandlePos(0);
            if (glass->zoom() < EditorObjectGlassItem::kMinZoom || glass->zoom() > EditorObjectGlassItem::kMaxZoom
                || glass->strokeWidth() < 0 || glass->strokeWidth() > EditorObjectGlassItem::kMaxStrokeWidth
                || !std::isfinite(source.x()) || !std::isfinite(source.y()))
                abort();
        }
        if (const auto *shape = qobject_cast<const EditorObjectShapeItem *>(item)) {
            const QRectF b = shape->boundingRect();
            if (!std::isfinite(b.width()) || !std::isfinite(b.height())
                || !std::isfinite(shape->shadowLength(EditorObjectItem::OuterShadow))
                || !std::isfinite(shape->shadowOffset(EditorObjectItem::DropShadow).x()))
                abort();
        }
        if (const auto *text = qobject_cast<const EditorObjectTextItem *>(item)) {
            if (!std::isfinite(text->textHeight()) || !std::isfinite(text->naturalWidth())
                || !std::isfinite(text->naturalHeight()) || text->lines().isEmpty())
                abort();
        }
    }
    const QImage flat = layer->toImage(-1, new QGraphicsRectItem(0, 0, 400, 300), (control & 4) != 0);
    if (!flat.isNull()
        && (flat.width() > EditorObjectControlItem::kMaxImageSide
            || flat.height() > EditorObjectControlItem::kMaxImageSide))
        abort();
    (void)layer->isAllItemsInRect(QRectF(0, 0, 400, 300));
    for (const EditorObjectItem *item : items) {
        const auto *image = qobject_cast<const EditorObjectImageItem *>(item);
        if (!image)
            continue;
        const QImage raster = image->vectorRaster();
        if (image->svgData().size() > EditorObjectImageItem::kMaxSvgBytes
            || qint64(raster.width()) * raster.height() > EditorObjectImageItem::kMaxVectorPixels
            || (image->isSticker()
                && CoResource::contentFile(image->stickerPath(), QLatin1String(EditorObjectImageItem::kResourceRoot))
                       .isEmpty()))
            abort();
    }
    layer->saveState();

    const QVariant saved = layer->saveProject();
    GraphicsView again;
    auto *copy = new EditorObjectControlItem(&again, nullptr);
    again.graphicsScene()->addItem(copy);
    // Magnifiers read the picture through the holder; without it they are not made.
    copy->setBaseImageHolder(&holder);
    copy->loadProject(saved);
    if (copy->activeItemList(false).size() != items.size())
        abort();
    return 0;
}
