// The decoration panel as its hosts drive it: the working copy reduced to the
// screen, the size label, the zoom, Apply, Merge, Remove and Cancel with their
// result, the render of a decorated item, a failed reduction, and the whole way
// from the basic mode's Frame button to the history and back.
#include "BasicModeDoubles.h"
#include "FrameFixture.h"

#include "CoIconButton.h"
#include "CoWaitingWidget.h"
#include "EditorBorderPropWidget.h"
#include "EditorDecorationPanel.h"
#include "EditorDecorationPropWidget.h"
#include "EditorImageItem.h"
#include "EditorShapeListWidget.h"
#include "EditorShapePropWidget.h"
#include "FilterWorker.h"
#include "FilterWorkerSet.h"
#include "GraphicsView.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

namespace DecorationPanelTest {

using FrameFixture::Root;

// The panel on a screen of a given size (the real one when invalid).
class ScreenPanel : public EditorDecorationPanel
{
public:
    ScreenPanel(QWidget *parent, int type, const QSize &screen)
        : EditorDecorationPanel(parent, QMargins(), type)
        , mScreen(screen)
    {
    }
    QSize screen() const { return screenSize(); }

protected:
    QSize screenSize() const override { return mScreen.isValid() ? mScreen : EditorDecorationPanel::screenSize(); }

private:
    QSize mScreen;
};

// A "Scale" that hands back nothing.
class NoScale : public FilterWorker
{
public:
    QImage processImage(const QImage &, const QVariantMap &, int, int) override { return QImage(); }
};

QImage photoOf(const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(30, 120, 200));
    return image;
}

// A shown host with a photo in its item and the panel over it, over a frames
// folder with one template whose frame reaches beyond the photo and one shape.
struct PanelRig {
    Root root;
    QString frame = writeFrame();
    QString shape = root.writeShape("free/heart.svg", FrameFixture::svg("0 0 10 10", "<rect width='10' height='10'/>"));
    QString shapeIni = root.writeShape("category.ini", "[a]\ntitle = A\nprefix = heart\n");
    QWidget host;
    EditorImageItem item;
    ScreenPanel *panel = nullptr;

    explicit PanelRig(const QSize &screen = QSize(1280, 860), int type = 1)
    {
        host.resize(1100, 700);
        host.show();
        panel = new ScreenPanel(&host, type, screen);
        panel->setImageItem(&item);
    }
    QString writeFrame()
    {
        root.write("category.ini", "[p]\ntitle = Plain\nprefix = plain\n");
        // A ring: the photo shows inside it, the corners stay transparent.
        root.write("free/plain-01.svg",
                   FrameFixture::svg("0 0 100 100", "<circle cx='50' cy='50' r='45' fill='none' stroke='#00ff00' "
                                                    "stroke-width='10'/>"));
        return root.write("free/plain-01.frt", "type=stretch\nmargin=25 25 25 25\n");
    }
    // Opens the panel on a photo and waits for its working copy and tabs.
    bool open(const QSize &photo)
    {
        item.setImage(photoOf(photo));
        return open();
    }
    bool open()
    {
        panel->showPanel();
        return LvTest::waitFor(
            [this] { return !panel->waitingWidget()->isActive() && !panel->workingItem()->qImage().isNull(); },
            20000);
    }
    void click(QAbstractButton *button) { QTest::mouseClick(button, Qt::LeftButton); }
    void clickTab(int tab) { click(panel->propWidget()->tabButton(tab)); }
    void clickType(const char *name)
    {
        click(LvTest::child<QAbstractButton>(panel->propWidget()->borderPage(), name));
    }
    // The item of the host in border mode with a type and margins in per cent, as
    // the borders page leaves it (the parts the type lacks cleared).
    void border(const QString &type, int margin)
    {
        const bool round = type.contains(QLatin1String("round"));
        item.setDecorationMode(1);
        item.setBorderType(type);
        item.setMargins(QMargins(margin, margin, margin, margin), QStringLiteral("%"));
        item.setRound(0, round ? 10 : 0, round ? 15 : 0);
        item.setStroke(0, 0);
    }
};

} // namespace DecorationPanelTest

using namespace DecorationPanelTest;

class TstDecorationPanel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The working copy is the photo when it fits the screen less the tabs' column,
    // else the photo reduced into it, with the decoration's pixel scale to match.
    void workingCopy_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QSize>("photo");
        QTest::addColumn<QSize>("working");
        QTest::newRow("small photo") << QSize(1280, 860) << QSize(600, 400) << QSize(600, 400);
        QTest::newRow("large photo") << QSize(1280, 860) << QSize(6000, 4000) << QSize(930, 620);
        QTest::newRow("tall photo") << QSize(1280, 860) << QSize(1000, 4300) << QSize(200, 860);
        QTest::newRow("exactly the room") << QSize(1280, 860) << QSize(930, 860) << QSize(930, 860);
        // A screen narrower than the column keeps 100 pixels for the preview.
        QTest::newRow("narrow screen") << QSize(300, 200) << QSize(6000, 3000) << QSize(100, 50);
    }
    void workingCopy()
    {
        QFETCH(QSize, screen);
        QFETCH(QSize, photo);
        QFETCH(QSize, working);
        PanelRig r(screen);
        QVERIFY(r.open(photo));
        QCOMPARE(r.panel->workingItem()->qImage().size(), working);
        QCOMPARE(r.panel->workingItem()->decorationPixelScale(), double(working.width()) / photo.width());
    }

    // On the test screen itself: a large photo is reduced, a small one opened
    // afterwards is not.
    void theScreenOfTheHost()
    {
        PanelRig r{QSize()};
        const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
        QCOMPARE(r.panel->screen(), screen);
        QVERIFY(r.open(QSize(6000, 4000)));
        const QSize room(screen.width() - 350, screen.height());
        QCOMPARE(r.panel->workingItem()->qImage().size(), QSize(6000, 4000).scaled(room, Qt::KeepAspectRatio));
        QVERIFY(r.panel->workingItem()->decorationPixelScale() < 1);
        r.click(r.panel->cancelButton());
        QVERIFY(LvTest::waitFor([&] { return !r.panel->isVisible(); }));
        QVERIFY(r.panel->workingItem()->qImage().isNull());
        QVERIFY(r.open(QSize(60, 40)));
        QCOMPARE(r.panel->workingItem()->qImage().size(), QSize(60, 40));
        QCOMPARE(r.panel->workingItem()->decorationPixelScale(), 1.0);
    }

    // How each button ends the panel, from a photo with or without a border.
    void finishing_data()
    {
        QTest::addColumn<bool>("bordered");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("mode");
        QTest::newRow("apply unchanged") << true << "" << "apply" << false << "" << 1;
        QTest::newRow("apply a new type") << true << "shadow" << "apply" << true << "change" << 1;
        QTest::newRow("apply a frame on a plain photo") << false << "" << "apply" << true << "change" << 3;
        QTest::newRow("merge unchanged") << true << "" << "merge" << true << "merge" << 1;
        QTest::newRow("remove a border") << true << "" << "remove" << true << "change" << 0;
        QTest::newRow("remove on a plain photo") << false << "shapes" << "remove" << false << "" << 0;
        QTest::newRow("cancel a change") << true << "shadow" << "cancel" << false << "" << 1;
        QTest::newRow("double click on a shape") << true << "shapes" << "double click" << true << "change" << 2;
    }
    void finishing()
    {
        QFETCH(bool, bordered);
        QFETCH(QString, change);
        QFETCH(QString, button);
        QFETCH(bool, accepted);
        QFETCH(QString, result);
        QFETCH(int, mode);
        PanelRig r;
        r.item.setImage(photoOf(QSize(300, 200)));
        if (bordered)
            r.border(QStringLiteral("margin"), 5);
        const QVariant before = r.item.state(false);
        QSignalSpy finished(r.panel, &EditorPanel::finished);
        QVERIFY(r.open());
        if (change == QLatin1String("shadow")) {
            r.clickType("editor_border_shadow");
        } else if (change == QLatin1String("shapes")) {
            r.clickTab(EditorDecorationPropWidget::ShapesTab);
        }
        if (button == QLatin1String("apply"))
            r.click(r.panel->applyButton());
        else if (button == QLatin1String("cancel"))
            r.click(r.panel->cancelButton());
        else if (button == QLatin1String("merge"))
            r.click(r.panel->mergeButton());
        else if (button == QLatin1String("remove"))
            r.click(r.panel->removeButton());
        else
            FrameFixture::clickCell(r.panel->propWidget()->shapePage()->shapeList(), r.shape, true);
        QVERIFY(finished.count() == 1 || finished.wait());
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(0).toBool(), accepted);
        QVERIFY(!r.panel->isVisible());
        QCOMPARE(r.panel->resultAction(), result);
        // The host's item is the host's to change.
        QCOMPARE(r.item.state(false), before);
        if (accepted) {
            EditorImageItem applied;
            applied.restoreState(r.panel->resultState(), false);
            QCOMPARE(applied.decorationMode(), mode);
        }
    }

    // On a plain photo the panel opens with its frame ticked and drawn around the
    // preview; Apply gives that frame to the host, and the host grows to the size
    // the label promised, without a click on the thumbnail first.
    void applyGivesThePreselectedFrame()
    {
        PanelRig r;
        const QSize photo(300, 200);
        r.item.setImage(photoOf(photo));
        QSignalSpy finished(r.panel, &EditorPanel::finished);
        QVERIFY(r.open());
        QCOMPARE(r.panel->propWidget()->currentTab(), int(EditorDecorationPropWidget::FramesTab));
        const QString label = r.panel->sizeLabel()->text();
        QVERIFY2(label.startsWith(QStringLiteral("300 x 200 \u2794 ")), qPrintable(label));
        r.click(r.panel->applyButton());
        QVERIFY(finished.count() == 1 || finished.wait());
        QCOMPARE(finished.at(0).at(0).toBool(), true);
        QCOMPARE(r.panel->resultAction(), QStringLiteral("change"));

        EditorImageItem applied;
        applied.setImage(photoOf(photo));
        applied.restoreState(r.panel->resultState(), true);
        QCOMPARE(applied.decorationMode(), 3);
        QCOMPARE(applied.frameFile(), r.frame);
        const QSize framed = applied.boundingRect().size().toSize();
        QCOMPARE(label, QStringLiteral("300 x 200 \u2794 %1 x %2").arg(framed.width()).arg(framed.height()));
        QCOMPARE(EditorDecorationPanel::toImage(applied.clone(true)).size(), framed);
    }

    // The label shows the photo's full size and, when the decoration grows it,
    // the size of the result.
    void sizeLabel()
    {
        PanelRig r{QSize(1280, 860)};
        r.item.setImage(photoOf(QSize(6000, 4000)));
        r.border(QStringLiteral("round"), 0);
        QVERIFY(r.open());
        QCOMPARE(r.panel->sizeLabel()->text(), QStringLiteral("6000 x 4000"));
        r.clickType("editor_border_margin");
        QCOMPARE(r.panel->sizeLabel()->text(), QStringLiteral("6000 x 4000 \u2794 6400 x 4400"));
        r.clickType("editor_border_round");
        QCOMPARE(r.panel->sizeLabel()->text(), QStringLiteral("6000 x 4000"));
    }

    // The whole working item stays in view at every size of the preview, and a
    // small one is never enlarged.
    void zoomFollowsThePreview_data()
    {
        QTest::addColumn<QSize>("view");
        QTest::newRow("smaller than the photo") << QSize(300, 260);
        QTest::newRow("wide and low") << QSize(900, 120);
        QTest::newRow("larger than the photo") << QSize(1000, 800);
    }
    void zoomFollowsThePreview()
    {
        QFETCH(QSize, view);
        PanelRig r;
        QVERIFY(r.open(QSize(600, 400)));
        GraphicsView *preview = r.panel->view();
        preview->setFixedSize(view);
        QVERIFY(LvTest::waitFor([&] { return preview->size() == view; }));
        const QSize port = preview->viewport()->size();
        const double zoom = preview->zoom();
        QVERIFY(zoom > 0 && zoom <= 1.0);
        const QRectF item = r.panel->workingItem()->boundingRect();
        const double fill = qMax(item.width() * zoom / port.width(), item.height() * zoom / port.height());
        QVERIFY2(fill <= 1.0, qPrintable(QString::number(fill)));
        // Fitted: it fills the limiting side less a small edge, unless at 1:1.
        QVERIFY2(zoom == 1.0 || fill > 0.9, qPrintable(QString::number(fill)));
        QCOMPARE(preview->minimumZoom(), zoom);
        QCOMPARE(preview->maximumZoom(), zoom);
    }

    void toImage()
    {
        PanelRig r;
        auto *item = new EditorImageItem;
        item->setImage(photoOf(QSize(320, 240)));
        item->setDecorationMode(3);
        item->setFrameFile(r.frame);
        QVERIFY(!item->frameImage().isNull());
        QPointer<EditorImageItem> watch(item);
        const QImage image = EditorDecorationPanel::toImage(item);
        QVERIFY(watch.isNull());
        QVERIFY(image.width() > 320 && image.height() > 240);
        QCOMPARE(image.format(), QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(image.pixel(image.width() - 1, image.height() - 1)), 0);
        QCOMPARE(image.pixel(image.width() / 2, image.height() / 2), photoOf(QSize(1, 1)).pixel(0, 0));

        // Nothing to render: null, and the item is gone all the same.
        auto *empty = new EditorImageItem;
        QPointer<EditorImageItem> emptyWatch(empty);
        QVERIFY(EditorDecorationPanel::toImage(empty).isNull());
        QVERIFY(emptyWatch.isNull());
    }

    void mergeCanBeHidden()
    {
        PanelRig r;
        QVERIFY(r.open(QSize(200, 100)));
        QVERIFY(r.panel->mergeButton()->isVisible());
        r.panel->reject();
        const EditorPanelRegistry::Entry entry = EditorPanelRegistry::entry(QStringLiteral("Decoration"));
        QVERIFY(entry.setMergeEnabled);
        entry.setMergeEnabled(r.panel, false);
        QVERIFY(r.open());
        QVERIFY(!r.panel->mergeButton()->isVisible());
        QVERIFY(r.panel->removeButton()->isVisible());
    }

    // A reduction that hands back nothing ends the panel with a toast and leaves
    // the host's photo alone.
    void aFailedReductionRejects()
    {
        PanelRig r;
        r.panel->filterWorkerSet()->addWorker(QStringLiteral("Scale"), new NoScale);
        const QImage photo = photoOf(QSize(6000, 4000));
        r.item.setImage(photo);
        r.border(QStringLiteral("margin"), 5);
        const QVariant before = r.item.state(false);
        QSignalSpy finished(r.panel, &EditorPanel::finished);
        r.panel->showPanel();
        QVERIFY(finished.count() == 1 || finished.wait(20000));
        QCOMPARE(finished.at(0).at(0).toBool(), false);
        QVERIFY(EditorTest::toastShows(EditorDecorationPanel::tr("editor/applyfailed")));
        QVERIFY(!r.panel->isVisible());
        QCOMPARE(r.panel->resultAction(), QString());
        QCOMPARE(r.item.state(false), before);
        QVERIFY(r.item.qImage() == photo);
    }

    // From the basic mode's Frame button: a border applied is one undoable step,
    // and a merge burns it into the photo, also when replayed.
    void fromTheBasicMode()
    {
        Root root;
        BasicTest::Basic b;
        QVERIFY(!b.mode()->frameButton()->isHidden());
        b.open(photoOf(QSize(600, 400)));
        QVERIFY(b.settle());
        const int steps = b.history()->entryCount();

        auto openPanel = [&]() -> EditorDecorationPanel * {
            b.mode()->frameButton()->click();
            auto *panel = b.window->window.findChild<EditorDecorationPanel *>();
            if (!panel || !LvTest::waitFor([&] {
                    return panel->isVisible() && !panel->waitingWidget()->isActive()
                           && !panel->workingItem()->qImage().isNull();
                }))
                return nullptr;
            return panel;
        };
        EditorDecorationPanel *panel = openPanel();
        QVERIFY(panel);
        QTest::mouseClick(panel->propWidget()->tabButton(EditorDecorationPropWidget::BordersTab), Qt::LeftButton);
        QTest::mouseClick(LvTest::child<QAbstractButton>(panel, "editor_border_margin"), Qt::LeftButton);
        QTest::mouseClick(panel->applyButton(), Qt::LeftButton);
        QVERIFY(LvTest::waitFor([&] { return !panel->isVisible(); }));
        QVERIFY(b.settle());
        QCOMPARE(b.history()->entryCount(), steps + 1);
        QCOMPARE(b.history()->entry(steps).property.actionName(), QObject::tr("decoration/borders"));
        EditorImageItem *item = b.area()->imageItem();
        QCOMPARE(item->decorationMode(), 1);
        QCOMPARE(item->margins(), QMargins(5, 5, 5, 5));
        QCOMPARE(item->qImage().size(), QSize(600, 400));

        b.area()->undo();
        QVERIFY(b.settle());
        QCOMPARE(item->decorationMode(), 0);
        b.area()->redo();
        QVERIFY(b.settle());
        QCOMPARE(item->decorationMode(), 1);
        QCOMPARE(item->margins(), QMargins(5, 5, 5, 5));

        panel = openPanel();
        QVERIFY(panel);
        QCOMPARE(panel->propWidget()->currentTab(), int(EditorDecorationPropWidget::BordersTab));
        QTest::mouseClick(panel->mergeButton(), Qt::LeftButton);
        QVERIFY(LvTest::waitFor([&] { return !panel->isVisible(); }));
        QVERIFY(b.settle());
        QCOMPARE(b.history()->entryCount(), steps + 2);
        QCOMPARE(b.history()->entry(steps + 1).property.actionName(), QObject::tr("decoration/merge"));
        const QImage merged = b.area()->imageItem()->qImage();
        QCOMPARE(merged.size(), QSize(640, 440));
        QCOMPARE(item->decorationMode(), 0);
        // The margins are the border's white fill, the photo sits inside them.
        QCOMPARE(merged.pixel(5, 5), qRgb(255, 255, 255));
        QCOMPARE(merged.pixel(320, 220), photoOf(QSize(1, 1)).pixel(0, 0));

        b.area()->undo();
        QVERIFY(b.settle());
        b.history()->freeImages();
        QVERIFY(b.history()->entry(steps + 1).image.isNull());
        b.area()->redo();
        QVERIFY(b.settle());
        QVERIFY(LvTest::waitFor([&] { return !b.history()->isReplaying(); }));
        QCOMPARE(b.area()->imageItem()->qImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
                 merged.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }
};

LV_TEST_CLASS(TstDecorationPanel)
#include "tst_decorationpanel.moc"
