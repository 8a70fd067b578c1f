// Smart-object states as projects, the clipboard and the remembered style bring
// them: typed JSON text restored into a smart object, which is then painted with a
// picture into 64 x 64. The drop-shadow numbers must come out within the ranges of
// the controls, the flip must be one of the four mirrorings, a description outside
// the content folder must not load, and the state must read back as it was kept.
#include "FuzzSupport.h"
#include "LeakSuppressions.h"

#include "CoResource.h"
#include "EditorObjectSmartItem.h"
#include "JsonConverter.h"

#include <QDir>
#include <QPainter>

#include <cmath>
#include <cstdlib>

LV_FUZZ_INITIALIZE

namespace
{

// An empty content folder of the process's own: no description can load, and
// every path a state names is checked against it.
void smartStateContentFolder()
{
    static QTemporaryDir root;
    static const bool made = QDir().mkpath(root.path() + QStringLiteral("/res/object/smart/free"));
    (void)made;
    CoResource::setResourcePath(root.path());
}

bool smartStateIsFlip(const QTransform &t)
{
    return t.type() <= QTransform::TxScale && std::abs(t.m11()) == 1 && std::abs(t.m22()) == 1 && t.dx() == 0
        && t.dy() == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    uint8_t control = 0;
    QByteArray rest;
    if (!LvFuzz::splitInput(data, size, 64 * 1024, &control, &rest))
        return 0;
    smartStateContentFolder();
    const QVariantMap map = JsonConverter::jsonStringToMap(QString::fromUtf8(rest), nullptr);

    // Made once: each engine has its own processor and worker.
    static EditorObjectSmartItem *item = new EditorObjectSmartItem(nullptr);
    item->restoreState(map, (control & 1) ? EditorObjectItem::StateType::Project : EditorObjectItem::StateType::Full);
    // The ranges of the drop-shadow controls.
    if (item->dropShadowAngle() < 0 || item->dropShadowAngle() > 360 || item->dropShadowLength() < 1
        || item->dropShadowLength() > 100 || item->dropShadowRadius() < 0 || item->dropShadowRadius() > 100)
        abort();
    if (!smartStateIsFlip(item->flipTransform()))
        abort();
    if (item->isValid())
        abort();

    const QVariantMap kept = item->state(EditorObjectItem::StateType::Full);
    static EditorObjectSmartItem *again = new EditorObjectSmartItem(nullptr);
    again->restoreState(kept, EditorObjectItem::StateType::Full);
    if (again->state(EditorObjectItem::StateType::Full) != kept)
        abort();

    // Painted at a size of its own, so that a huge stored rectangle costs nothing here.
    item->setRect(QRectF(-32, -24, 64, 48));
    QImage picture((control & 2) ? 200 : 40, 30, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::darkCyan);
    item->onImageUpdated(picture);
    QImage canvas(64, 64, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(0);
    QPainter painter(&canvas);
    painter.translate(32, 32);
    item->paint(&painter, item->boundingRect());
    return 0;
}
