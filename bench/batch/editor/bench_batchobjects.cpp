// The batch editor's final image of one photo with objects over it, as every
// photo of a save run is made: BatchWidget::makeImage of a generated 24 MP photo
// (no other recipe step) with one text object and one PNG image object (a 1200 x
// 900 picture with transparency) placed over it. The photo is decoded once,
// untimed. Reports the most memory above what the process held before a run
// ("peak_mb_above_source") beside the bound of the result, its copy and one image of
// the object layer ("boundMB"). objects_peers.sh runs it beside ImageMagick's
// convert compositing the same PNG and drawing the same text with -annotate.
#include "LvBench.h"
#include "../../ProcessMemory.h"
#include "../../app/AppBench.h"
#include "../../common/image/PhotoFixture.h"

#include "BatchControlFrame.h"
#include "BatchControlObjectListFrame.h"
#include "BatchEditorBench.h"
#include "BatchWidget.h"
#include "BatchWidgetPrivate.h"
#include "EditorObjectImageItem.h"
#include "EditorObjectLayer.h"
#include "EditorObjectTextItem.h"

#include <QPainter>
#include <QTemporaryDir>
#include <memory>

namespace {

QString gObjectsPhoto;
QString gObjectsPicture;

// The picture of the image object: a translucent disc with a ring, 1200 x 900.
bool objectsBenchPicture(const QString &path)
{
    QImage image(1200, 900, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(235, 120, 40, 200));
    p.setPen(QPen(Qt::white, 40));
    p.drawEllipse(QRectF(180, 30, 840, 840));
    p.end();
    return image.save(path, "png");
}

// A tab showing the photo with a text and an image object listed over it.
BatchWidget *objectsBenchTab()
{
    if (!PhotoFixture::makeJpeg(gObjectsPhoto) || !objectsBenchPicture(gObjectsPicture))
        return nullptr;
    auto *tab = new BatchWidget;
    tab->loadFiles({gObjectsPhoto});
    BatchEditorBench::waitUntil([tab] { return !tab->previewImage().isNull(); });
    EditorObjectLayer *layer = tab->objectControlItem();
    BatchControlObjectListFrame *list = tab->controlFrame()->objectList();
    if (!BatchEditorBench::waitIdle(tab) || tab->previewImage().isNull() || !layer || !list) {
        delete tab;
        return nullptr;
    }
    auto *text = new EditorObjectTextItem;
    text->setText(QStringLiteral("LumivandraX batch 2026"));
    text->setRect(QRectF(-1500, -200, 3000, 400));
    text->setPos(0, 1500);
    list->addItem(0, text);
    layer->addItem(text);
    auto *picture = new EditorObjectImageItem;
    const QSize pictureSize = picture->loadFile(gObjectsPicture);
    if (pictureSize.isEmpty()) {
        delete picture;
        delete tab;
        return nullptr;
    }
    picture->setRect(QRectF(QPointF(-pictureSize.width() / 2.0, -pictureSize.height() / 2.0), pictureSize));
    picture->setPos(0, 0);
    list->addItem(1, picture);
    layer->addItem(picture);
    layer->clearSelection();
    return tab;
}

void BM_MakeImageWithObjects(benchmark::State &state)
{
    std::unique_ptr<BatchWidget> tab(objectsBenchTab());
    if (!tab) {
        state.SkipWithError("no preview with objects");
        return;
    }
    const QImage result = tab->previewImage();
    // The picture's disc covers the middle of the photo.
    const QPoint middle(result.width() / 2, result.height() / 2);
    QSize madeSize;
    QRgb madeMiddle = result.pixel(middle);
    ProcessMemory::peakAboveSource(state, result, [&] {
        const QImage image = tab->makeImage();
        madeSize = image.size();
        madeMiddle = image.isNull() ? result.pixel(middle) : image.pixel(middle);
        return image;
    });
    if (madeSize != result.size() || madeMiddle == result.pixel(middle)) {
        state.SkipWithError("the final image is not the photo with its objects");
        return;
    }
    const double resultMb = double(result.sizeInBytes()) / (1 << 20);
    // The result, its copy in the flattening scene and one image of the object layer.
    state.counters["boundMB"] = 3 * resultMb;
}
BENCHMARK(BM_MakeImageWithObjects)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

LV_BENCH_MAIN(argc, argv)
{
    QTemporaryDir data;
    const QString dir = qEnvironmentVariable("LV_BENCH_DIR", data.path());
    gObjectsPhoto = dir + QStringLiteral("/objects-photo.jpg");
    gObjectsPicture = dir + QStringLiteral("/objects-picture.png");
    return runAppBenchmarks(argc, argv);
}
