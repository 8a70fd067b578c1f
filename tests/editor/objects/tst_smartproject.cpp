// A smart object from end to end: over the object dialog (inserted from the list,
// shown on the dialog's page, a generated control changed, the change undone and
// redone through the layer's snapshots, and the layer written into a project's
// typed JSON and read into another layer, where the object has the same
// parameters, rectangle and picture, and pasted from the object clipboard into a
// third); and in an editor tab, from the object mode's
// smart button through the tab's undo and redo to a project file saved from the
// tab's save dialog and opened in another tab.
#include "LvTest.h"

#include "CoIconButton.h"
#include "CoImageListWidget.h"
#include "CoImageListWidget_p.h"
#include "CoSettings.h"
#include "CoSliderBox.h"
#include "CoWaitingWidget.h"
#include "EditorArea.h"
#include "EditorObjectMode.h"
#include "EditorObjectPropertyDialog.h"
#include "EditorObjectSmartItem.h"
#include "EditorObjectSmartListPopup.h"
#include "EditorObjectSmartPropFrame.h"
#include "IMGHolder.h"
#include "JsonConverter.h"
#include "LensflareEngine.h"
#include "ObjectLayerFixture.h"
#include "SaveUtils.h"
#include "EditorSaveDialog.h"
#include "EditorTopFrame.h"
#include "EditorWidget.h"
#include "HistoryManager.h"
#include "SmartContentFixture.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

namespace
{

// The default of 5 for sides matters to both tests: they move it to 8, inside the range 3 to 12,
// and expect 5 again after an undo.
const char kSmartProjectDescription[] = R"({"name": "singlepoly", "controls": [
  {"control": "sliderbox", "name": "sides", "range": "3,12", "default": 5},
  {"control": "sliderbox", "name": "softness", "range": "0,50", "default": 10},
  {"control": "color", "name": "color", "default": "40,120,220"}]})";

// An object layer in a view of its own, without the editor around it. The scene owns the layer
// once it is added, so the pointer is not deleted here. The layer is given the address of holder,
// which is declared before view and therefore destroyed after it.
struct SmartProjectLayer {
    SmartProjectLayer()
    {
        view.resize(800, 600);
        view.graphicsScene()->setSceneRect(QRectF(-2000, -1500, 4000, 3000));
        view.setZoomRange(0.01, 32);
        // Passing through 0.5 makes the next call a real change of zoom, whatever the view started
        // with.
        view.setZoom(0.5);
        view.setZoom(1);
        layer = new EditorObjectControlItem(&view, nullptr);
        view.graphicsScene()->addItem(layer);
        layer->setImageRect(QRectF(-400, -300, 800, 600));
        layer->enter();
        // The base picture has a tenth of the image rectangle's width and height, 80 by 60 against
        // 800 by 600, so the proportions match.
        holder.setImage(QImage(80, 60, QImage::Format_ARGB32_Premultiplied));
        layer->setBaseImageHolder(&holder);
    }
    IMG::Holder holder;
    GraphicsView view;
    EditorObjectControlItem *layer;
};

// Walks the page's control descriptions and returns the widget of the first one with this name.
// The result is null if no control has the name or if the widget is not a slider box, as for
// "color", so callers check it before use.
CoSliderBox *smartProjectSlider(EditorObjectSmartPropFrame *page, const QString &name)
{
    for (const QVariant &entry : page->controls())
        if (entry.toMap().value(QStringLiteral("name")).toString() == name)
            return qobject_cast<CoSliderBox *>(LensflareEngine::controlWidget(entry.toMap()));
    return nullptr;
}

// An editor tab on screen, as the main window holds it.
struct SmartProjectTab {
    SmartProjectTab()
    {
        window.resize(1200, 800);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        // The tab is a child of window, which is a plain member, so it goes when this object does
        // and needs no delete.
        tab = new EditorWidget(&window);
        tab->setWaitingWidget(new CoWaitingWidget(&window));
        layout->addWidget(tab);
        window.show();
        area = tab->editorArea();
    }
    // Null if the top frame's object mode frame is not an EditorObjectMode.
    EditorObjectMode *mode() const
    {
        return qobject_cast<EditorObjectMode *>(area->topFrame()->modeFrame(EditorTopFrame::ObjectMode));
    }
    // Null when the layer holds no object, more than one, or a single one of another kind. That
    // makes it usable both as a condition to wait for and as a check that nothing was added twice.
    // It uses mode() unchecked, so the object mode has to be there.
    EditorObjectSmartItem *onlySmartItem() const
    {
        const QList<EditorObjectItem *> items = mode()->objectLayer()->activeItemList(false);
        return items.size() == 1 ? qobject_cast<EditorObjectSmartItem *>(items.first()) : nullptr;
    }
    QWidget window;
    EditorWidget *tab;
    EditorArea *area;
};

// Runs job on each turn of the event loops that open meanwhile (a popup's, a
// modal dialog's) until it answers true, for the life of the object.
struct SmartProjectPoller {
    // The job is copied into the connection, but what it captures by reference has to outlive the
    // poller. The timer is a member, so destroying the poller ends the calls.
    template <typename Job>
    explicit SmartProjectPoller(Job job)
    {
        QObject::connect(&timer, &QTimer::timeout, [this, job] {
            // The timer keeps ticking after success; this flag is what keeps the job from running
            // again. Tests also read it afterwards to see that the job did its work.
            if (!done)
                done = job();
        });
        timer.start(30);
    }
    QTimer timer;
    bool done = false;
};

class TestSmartProject : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // If this fails, Qt Test runs none of the tests below.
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
        // Set to 0 here so that the 1 expected after the insertion is known to come from
        // createNewSmartItem.
        source.layer->setTouchMode(0);

        // The user double-clicks the description in the list that the button opens.
        QTimer timer;
        // The timer has to run before createNewSmartItem is called, because the popup is served by
        // an event loop inside that call and the test cannot act until it returns.
        timer.setInterval(20);
        bool picked = false;
        connect(&timer, &QTimer::timeout, [&] {
            EditorObjectSmartPropFrame *page = dialog.smartPropFrame();
            EditorObjectSmartListPopup *popup = page ? page->listPopup() : nullptr;
            // The page and its popup may not exist yet on the first ticks, so each step is checked
            // and the tick is simply skipped.
            if (picked || !popup || !popup->isVisible())
                return;
            // Set before the double click, so that a tick arriving while the click is handled
            // cannot click again.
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
        // This snapshot holds the object with the default of 5 sides; the one taken after the
        // slider change holds 8.
        const int added = source.layer->saveState();

        // The page is read only after the refresh, which has to bring it to the new object.
        QVERIFY(dialog.refresh());
        EditorObjectSmartPropFrame *page = dialog.smartPropFrame();
        QCOMPARE(page->item(), item);
        QVERIFY(page->isVisibleTo(&dialog));
        CoSliderBox *sides = smartProjectSlider(page, "sides");
        QVERIFY(sides);
        sides->setValue(8);
        // Moving the slider must reach the object's parameters directly, with no further call in
        // between.
        QCOMPARE(item->parameters().value("sides").toDouble(), 8.0);
        const int changed = source.layer->saveState();

        // The same item pointer is read after both restores, so restoring a snapshot has to change
        // the existing object and not put a new one in its place.
        source.layer->restoreState(added);
        QCOMPARE(item->parameters().value("sides").toDouble(), 5.0);
        source.layer->restoreState(changed);
        QCOMPARE(item->parameters().value("sides").toDouble(), 8.0);

        // The layer's data is wrapped in a map under "object" because the converter works on maps.
        // Going through text, and not handing the map over directly, makes the test cover the
        // value types too: the parameters must compare equal after parsing.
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

        // Both objects are synchronised before their pictures are read, so that the comparison
        // does not meet an unfinished one.
        item->sync();
        copy->sync();
        QVERIFY(!item->renderedImage().isNull());
        // Images of different formats do not compare equal in Qt, so both are brought to one
        // format and only the pixels count.
        QCOMPARE(copy->renderedImage().convertToFormat(QImage::Format_ARGB32),
            item->renderedImage().convertToFormat(QImage::Format_ARGB32));

        // The object clipboard brings it back as well, flip and drop shadow included.
        item->flipContent(true);
        // The flip and the shadow are set only now, after the project comparison, so they are
        // checked through the clipboard alone.
        item->setShadowMode(EditorObjectItem::DropShadow);
        item->setDropShadowAngle(120);
        source.layer->copyItemToClipboard(item);
        SmartProjectLayer pasteTarget;
        // Starts at a value that is no result of a successful paste, so the check below shows that
        // the call filled it in.
        int type = -1;
        auto *pasted = qobject_cast<EditorObjectSmartItem *>(
            pasteTarget.layer->pasteItemFromClipboard(QApplication::clipboard()->mimeData(), &type));
        QVERIFY(pasted);
        QCOMPARE(type, int(EditorObjectItem::SmartItemType));
        QCOMPARE(pasted->parameters(), item->parameters());
        QCOMPARE(pasted->rect(), item->rect());
        // A scale of -1 in x mirrors left and right: a point at (10, 4) goes to (-10, 4).
        QCOMPARE(pasted->flipTransform(), QTransform::fromScale(-1, 1));
        QCOMPARE(pasted->shadowMode(), EditorObjectItem::DropShadow);
        QCOMPARE(pasted->dropShadowAngle(), 120);
        pasted->sync();
        QCOMPARE(pasted->renderedImage().convertToFormat(QImage::Format_ARGB32),
            item->renderedImage().convertToFormat(QImage::Format_ARGB32));
    }

    void editorTabUndoSaveDialogAndReopen()
    {
        SmartContentFixture content;
        content.write("category.ini", "[shapes]\ntitle = Shapes\nprefix = poly\n");
        const QString description = content.write("free/poly.len", kSmartProjectDescription);
        content.writeImage("free/poly-t.png", Qt::yellow);
        CoSettings::setTesting(true);
        EditorObjectMode::registerModule();
        // Declared outside the inner block, so the saved project still exists when the second tab
        // opens it.
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("smart.lvqprj"));

        // Copies of the object's state, kept outside the block because the object itself goes away
        // with the first tab.
        QVariantMap parameters;
        QRectF rect;
        QPointF pos;
        QImage picture;
        {
            SmartProjectTab editor;
            QImage photo(800, 600, QImage::Format_ARGB32_Premultiplied);
            photo.fill(QColor(90, 140, 60));
            editor.area->loadImage(folder.path(), QStringLiteral("photo.png"), IMG::Image(photo));
            editor.area->topFrame()->setMode(EditorTopFrame::ObjectMode);
            EditorObjectMode *mode = editor.mode();
            QVERIFY(mode);
            // The button is found by its icon name, since the mode offers its insert buttons as a
            // plain list. It stays null if none matches.
            CoIconButton *button = nullptr;
            for (CoIconButton *candidate : mode->insertButtons())
                if (candidate->iconName() == QLatin1String("object_smart"))
                    button = candidate;
            QVERIFY(button);
            QVERIFY(LvTest::waitFor([&] { return button->isVisible(); }));

            // The smart button opens the list; the description is double-clicked there.
            SmartProjectPoller picker([&] {
                // The dialog, page and popup come into being only after the button is clicked, so
                // a missing link in the chain means trying again on the next tick.
                auto *dialog = qobject_cast<EditorObjectPropertyDialog *>(mode->existingPropertyDialog());
                EditorObjectSmartPropFrame *page = dialog ? dialog->smartPropFrame() : nullptr;
                EditorObjectSmartListPopup *popup = page ? page->listPopup() : nullptr;
                if (!popup || !popup->isVisible() || popup->list()->listWidget()->cells.isEmpty())
                    return false;
                auto *cells = popup->list()->listWidget();
                QTest::mouseDClick(cells, Qt::LeftButton, Qt::NoModifier, cells->cells.first().hitRect.center());
                return true;
            });
            QTest::mouseClick(button, Qt::LeftButton);
            QVERIFY(LvTest::waitFor([&] { return editor.onlySmartItem() != nullptr; }));
            // Shows that the object came from the double click in the popup and not by some other
            // way.
            QVERIFY(picker.done);
            EditorObjectSmartItem *item = editor.onlySmartItem();
            QCOMPARE(item->parameters().value("path").toString(), description);
            auto *dialog = qobject_cast<EditorObjectPropertyDialog *>(mode->existingPropertyDialog());
            QVERIFY(dialog && dialog->refresh());
            EditorObjectSmartPropFrame *page = dialog->smartPropFrame();
            QCOMPARE(page->item(), item);
            CoSliderBox *sides = smartProjectSlider(page, "sides");
            QVERIFY(sides);
            sides->setValue(8);
            QCOMPARE(item->parameters().value("sides").toDouble(), 8.0);

            // The tab's undo records the pending change first, then takes it back.
            HistoryManager *history = editor.area->historyManager();
            // With 5 recorded and 8 pending, undo first stores 8 and then steps back to 5, which
            // leaves 8 for the redo.
            editor.area->undo();
            // A replay may go on after undo returns, so the parameters are read only once the
            // history says it has finished.
            QVERIFY(LvTest::waitFor([&] { return !history->isReplaying(); }));
            QVERIFY(editor.onlySmartItem());
            QCOMPARE(editor.onlySmartItem()->parameters().value("sides").toDouble(), 5.0);
            editor.area->redo();
            QVERIFY(LvTest::waitFor([&] { return !history->isReplaying(); }));
            // Fetched again after the replays, because the object from before the undo may have
            // been replaced; the old pointer is not used past this point.
            item = editor.onlySmartItem();
            QVERIFY(item);
            QCOMPARE(item->parameters().value("sides").toDouble(), 8.0);

            // Save, then "project" in the tab's save dialog; the file dialog answers path.
            SaveUtils::setSaveDialogForTesting([path](const SaveUtils::SaveDialogRequest &) { return path; });
            // Set up before saveImage, which returns only when the save dialog is done. The dialog
            // may exist while hidden, so its visibility is checked as well.
            SmartProjectPoller saver([&] {
                auto *save = editor.area->findChild<EditorSaveDialog *>();
                if (!save || !save->isVisible())
                    return false;
                QTest::mouseClick(save->saveProjectButton(), Qt::LeftButton);
                return true;
            });
            const bool saved = editor.area->saveImage();
            // Taken back before the checks, because a failing QVERIFY leaves the function at once
            // and the answer would stay in force for later saves.
            SaveUtils::setSaveDialogForTesting(nullptr);
            QVERIFY(saver.done);
            QVERIFY(saved);
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            // These four bytes open a ZIP archive, so the project was written as a container and
            // not as bare JSON.
            QCOMPARE(file.read(4), QByteArray("PK\x03\x04", 4));

            // Rendering has to be finished before the picture is kept as the reference for the
            // reopened object.
            item->sync();
            parameters = item->parameters();
            rect = item->rect();
            pos = item->pos();
            picture = item->renderedImage();
            QVERIFY(!picture.isNull());
        }

        SmartProjectTab again;
        again.tab->loadImage(path);
        // Loading goes on after loadImage returns; the tab taking the project's file name is the
        // sign that it is through, with up to 20 seconds allowed.
        QVERIFY(LvTest::waitFor([&] { return again.area->imageName() == QLatin1String("smart.lvqprj"); }, 20000));
        EditorObjectSmartItem *copy = again.onlySmartItem();
        QVERIFY(copy);
        QCOMPARE(copy->parameters(), parameters);
        // Compared with the number itself as well, to show that the changed value was saved and
        // not the default of 5.
        QCOMPARE(copy->parameters().value("sides").toDouble(), 8.0);
        QCOMPARE(copy->rect(), rect);
        QCOMPARE(copy->pos(), pos);
        copy->sync();
        QCOMPARE(copy->renderedImage().convertToFormat(QImage::Format_ARGB32),
            picture.convertToFormat(QImage::Format_ARGB32));
        CoSettings::setTesting(false);
    }
};

} // namespace

LV_TEST_CLASS(TestSmartProject)
#include "tst_smartproject.moc"
