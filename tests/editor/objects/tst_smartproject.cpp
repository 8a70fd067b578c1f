// A smart object from end to end over the object dialog: inserted from the list,
// shown on the dialog's page, a generated control changed, the change undone and
// redone through the layer's snapshots, and the layer written into a project's
// typed JSON and read into another layer, where the object has the same
// parameters, rectangle and picture.
#include "LvTest.h"

#include "CoImageListWidget.h"
#include "CoImageListWidget_p.h"
#include "CoSliderBox.h"
#include "EditorObjectPropertyDialog.h"
#include "EditorObjectSmartItem.h"
#include "EditorObjectSmartListPopup.h"
#include "EditorObjectSmartPropFrame.h"
#include "IMGHolder.h"
#include "JsonConverter.h"
#include "LensflareEngine.h"
#include "ObjectLayerFixture.h"
#include "SmartContentFixture.h"

#include <QTimer>

namespace
{

const char kSmartProjectDescription[] = R"({"name": "singlepoly", "controls": [
  {"control": "sliderbox", "name": "sides", "range": "3,12", "default": 5},
  {"control": "sliderbox", "name": "softness", "range": "0,50", "default": 10},
  {"control": "color", "name": "color", "default": "40,120,220"}]})";

struct SmartProjectLayer {
    SmartProjectLayer()
    {
        view.resize(800, 600);
        view.graphicsScene()->setSceneRect(QRectF(-2000, -1500, 4000, 3000));
        view.setZoomRange(0.01, 32);
        view.setZoom(0.5);
        view.setZoom(1);
        layer = new EditorObjectControlItem(&view, nullptr);
        view.graphicsScene()->addItem(layer);
        layer->setImageRect(QRectF(-400, -300, 800, 600));
        layer->enter();
        holder.setImage(QImage(80, 60, QImage::Format_ARGB32_Premultiplied));
        layer->setBaseImageHolder(&holder);
    }
    IMG::Holder holder;
    GraphicsView view;
    EditorObjectControlItem *layer;
};

CoSliderBox *smartProjectSlider(EditorObjectSmartPropFrame *page, const QString &name)
{
    for (const QVariant &entry : page->controls())
        if (entry.toMap().value(QStringLiteral("name")).toString() == name)
            return qobject_cast<CoSliderBox *>(LensflareEngine::controlWidget(entry.toMap()));
    return nullptr;
}

} // namespace

class TestSmartProject : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(ObjectLayerTest::loadBundle()); }

    void insertEditUndoAndReopen()
    {
        SmartContentFixture content;
        content.write("category.ini", "[shapes]\ntitle = Shapes\nprefix = poly\n");
        const QString path = content.write("free/poly.len", kSmartProjectDescription);
        content.writeImage("free/poly-t.png", Qt::yellow);

        SmartProjectLayer source;
        EditorObjectPropertyDialog dialog(source.layer, QString());
        dialog.show();
        source.layer->setTouchMode(0);

        // The user double-clicks the description in the list that the button opens.
        QTimer timer;
        timer.setInterval(20);
        bool picked = false;
        connect(&timer, &QTimer::timeout, [&] {
            EditorObjectSmartPropFrame *page = dialog.smartPropFrame();
            EditorObjectSmartListPopup *popup = page ? page->listPopup() : nullptr;
            if (picked || !popup || !popup->isVisible())
                return;
            picked = true;
            auto *cells = popup->list()->listWidget();
            if (!cells->cells.isEmpty())
                QTest::mouseDClick(cells, Qt::LeftButton, Qt::NoModifier, cells->cells.first().hitRect.center());
        });
        timer.start();
        QWidget button;
        button.show();
        dialog.createNewSmartItem(&button, Qt::AlignBottom, Qt::AlignTop);
        timer.stop();
        QCOMPARE(source.layer->touchMode(), 1);
        const QList<EditorObjectItem *> made = source.layer->activeItemList(false);
        QCOMPARE(made.size(), 1);
        auto *item = qobject_cast<EditorObjectSmartItem *>(made.first());
        QVERIFY(item);
        QCOMPARE(item->parameters().value("path").toString(), path);
        const int added = source.layer->saveState();

        QVERIFY(dialog.refresh());
        EditorObjectSmartPropFrame *page = dialog.smartPropFrame();
        QCOMPARE(page->item(), item);
        QVERIFY(page->isVisibleTo(&dialog));
        CoSliderBox *sides = smartProjectSlider(page, "sides");
        QVERIFY(sides);
        sides->setValue(8);
        QCOMPARE(item->parameters().value("sides").toDouble(), 8.0);
        const int changed = source.layer->saveState();

        source.layer->restoreState(added);
        QCOMPARE(item->parameters().value("sides").toDouble(), 5.0);
        source.layer->restoreState(changed);
        QCOMPARE(item->parameters().value("sides").toDouble(), 8.0);

        const QString text = JsonConverter::mapToJsonString(
            QVariantMap { { QStringLiteral("object"), source.layer->saveProject() } }, true, nullptr);
        SmartProjectLayer target;
        target.layer->loadProject(JsonConverter::jsonStringToMap(text, nullptr).value(QStringLiteral("object")));
        const QList<EditorObjectItem *> loaded = target.layer->activeItemList(false);
        QCOMPARE(loaded.size(), 1);
        auto *copy = qobject_cast<EditorObjectSmartItem *>(loaded.first());
        QVERIFY(copy);
        QCOMPARE(copy->parameters(), item->parameters());
        QCOMPARE(copy->rect(), item->rect());
        QCOMPARE(copy->pos(), item->pos());

        item->sync();
        copy->sync();
        QVERIFY(!item->renderedImage().isNull());
        QCOMPARE(copy->renderedImage().convertToFormat(QImage::Format_ARGB32),
            item->renderedImage().convertToFormat(QImage::Format_ARGB32));
    }
};

LV_TEST_CLASS(TestSmartProject)
#include "tst_smartproject.moc"
