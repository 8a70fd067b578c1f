// The Collage tab driven as a user: drops on the canvas and on the tab button,
// sharing the whole collage, the fit zoom across window resizes, pastes while the
// busy overlay is up, the object layer's fast mode, and the bottom bar's paste
// entry, open dialog and zoom slider.
#include "CollageTabDriver.h"

#include "CoConfig.h"
#include "CoWaitingWidget.h"
#include "CollageBottomFrame.h"
#include "CollageControlFrame.h"
#include "CollageTemplateListFrame.h"
#include "CollageWidget.h"
#include "CommTabRegistry.h"
#include "EditorObjectControlItem.h"
#include "EditorObjectItem.h"
#include "EditorObjectPropertyDialog.h"
#include "FS.h"
#include "GraphicsView.h"
#include "MainWindow.h"
#include "TestModal.h"
#include "ZoomSlider.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDropEvent>
#include <QFileDialog>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

using namespace CollageTabFixture;

namespace {

// The viewport point over the centre of a region.
QPoint regionPoint(ShownCollageTab &t, int region)
{
    // The point is the middle of the path's bounding rectangle in scene coordinates, which the
    // view then turns into viewport pixels. A path with an odd shape need not contain that middle,
    // so dropsFillRegions checks what lies under the point before it drops anything.
    const QPointF centre = t.item()->collageTemplate()->regionAt(region)->path().boundingRect().center();
    return t.tab.graphicsView()->mapFromScene(centre);
}

// Both events go straight to the target with sendEvent, which returns only after they are handled.
// That is why the mime data can live on the stack. The drag enter has to come first, as Qt widgets
// decide there whether they take the drop.
void dropFilesAt(QWidget *target, const QPoint &at, const QStringList &paths)
{
    QMimeData data;
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls << QUrl::fromLocalFile(path);
    data.setUrls(urls);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
}

// Compares the zoom the view really has with the one the bottom bar works out for the present
// size. Both are doubles, so a tiny difference counts as equal.
bool atFit(ShownCollageTab &t)
{
    return qAbs(t.tab.graphicsView()->zoom() - t.tab.bottomFrame()->fitZoom()) < 1e-6;
}

} // namespace

class TstCollageWidget : public QObject
{
    Q_OBJECT

    QTemporaryDir mTemp;
    QString mDir;

    // The colour is an index into the fixture's photo colours, not a colour value. photoIndexes()
    // later turns region contents back into the same indexes, with -1 for a region without a
    // photo.
    QString photoFile(const QString &name, int colour) { return writeSolidPhoto(mDir, name, photoColor(colour)); }

private Q_SLOTS:
    void initTestCase()
    {
        mDir = LvTest::newTempDir(mTemp);
        // A failed check in initTestCase makes Qt Test skip the test functions, so none of them
        // runs without the templates.
        QVERIFY(loadCollageBundle());
    }
    void init() { resetCollageSettings(); }
    void cleanup()
    {
        // Undoes the folder set by theOpenDialogRemembersNoBundleFolder. Qt Test calls cleanup()
        // after a failed test too, so the setting and the clipboard contents cannot reach the next
        // test.
        FS::setBundleFoldersForTesting({});
        QApplication::clipboard()->clear();
    }

    void theTabStartsWithTheFirstTemplate()
    {
        CollageWidget tab;
        tab.resize(1200, 800);
        tab.show();
        // The controls stay disabled until created() has run; showing the widget is not enough.
        QVERIFY(!tab.controlFrame()->isEnabled());
        tab.created();
        QVERIFY(tab.controlFrame()->isEnabled());
        QVERIFY(tab.bottomFrame()->isEnabled());
        QCOMPARE(tab.graphicsView()->objectName(), QStringLiteral("tabWorkArea"));
        QCOMPARE(tab.controlFrame()->templateList()->selectedIndex(), 0);
        QCOMPARE(tab.graphicsItem()->collageTemplate()->name(),
                 tab.controlFrame()->templateList()->templateAt(0)->name());
        QVERIFY(tab.graphicsView()->isSceneFullyVisible());
    }

    void dropsFillRegions_data()
    {
        QTest::addColumn<int>("target");          // region under the drop, -1 outside the collage
        QTest::addColumn<QList<int>>("expected"); // colour per region; region 1 starts with colour 5
        // The two dropped files have colours 0 and 1. With no region under the drop they take the
        // empty regions from the first: 0 goes to region 0, region 1 keeps its colour 5, 1 goes to
        // region 2, and region 3 stays empty.
        QTest::newRow("outside the regions") << -1 << QList<int>{0, 5, 1, -1};
        // The region under the drop takes the first file even though it is filled, so colour 5 is
        // replaced by 0. The second file goes on to region 2, not back to the empty region 0.
        QTest::newRow("on the filled region") << 1 << QList<int>{-1, 0, 1, -1};
        // The first file lands in region 3. The search for the next empty region then wraps round
        // to the start, so the second file fills region 0.
        QTest::newRow("on the last region") << 3 << QList<int>{1, 5, -1, 0};
    }

    void dropsFillRegions()
    {
        QFETCH(int, target);
        QFETCH(QList<int>, expected);
        ShownCollageTab t;
        t.item()->loadRegionImage(1, solidPhoto(photoColor(5)));
        const QPoint at = target < 0 ? QPoint(3, 3) : regionPoint(t, target);
        // Guards the row itself: the corner point must lie beside the collage (-1) and the centre
        // point inside the wanted region, or the expected colours would be tested against a
        // different drop.
        QCOMPARE(t.item()->regionIndexUnder(t.tab.graphicsView()->mapToScene(at)), target);
        dropFilesAt(t.tab.graphicsView()->viewport(), at,
                    {photoFile(QStringLiteral("drop0-%1.png").arg(target), 0),
                     photoFile(QStringLiteral("drop1-%1.png").arg(target), 1)});
        QCOMPARE(photoIndexes(*t.item()), expected);
    }

    void explorerDoubleClicksFillTheNextRegion()
    {
        ShownCollageTab t;
        t.item()->loadRegionImage(0, solidPhoto(photoColor(5)));
        t.tab.explorerImageDoubleClicked(photoFile(QStringLiteral("double0.png"), 0));
        t.tab.explorerImageDoubleClicked(photoFile(QStringLiteral("double1.png"), 1));
        // A path without a file must use up no region, so region 3 is still empty in the list
        // below.
        t.tab.explorerImageDoubleClicked(mDir + QStringLiteral("/missing.png"));
        QCOMPARE(photoIndexes(*t.item()), (QList<int>{5, 0, 1, -1}));
    }

    void shareTakesTheWholeCollage()
    {
        ShownCollageTab t;
        t.item()->loadRegionImage(0, solidPhoto(photoColor(2)));
        QString name = QStringLiteral("old");
        // The name is passed by reference and overwritten; it starts as "old" so that an untouched
        // name would fail the next check.
        const IMG::Image image = t.tab.shareCurrentImage(name);
        QCOMPARE(name, QStringLiteral("collage.png"));
        QCOMPARE(image.qImage().size(), QSize(800, 800));
        // Top left quarter holds the photo; the background shows in the spacing.
        QCOMPARE(image.qImage().pixelColor(200, 200).rgb(), photoColor(2).rgb());
        QCOMPARE(image.qImage().pixelColor(400, 400).rgb(), QColor(Qt::white).rgb());
    }

    void resizingAtFitKeepsFit()
    {
        ShownCollageTab t;
        QVERIFY(atFit(t));
        const double fit = t.tab.bottomFrame()->fitZoom();
        t.tab.resize(800, 600);
        // Waits until the fit zoom itself has changed. Checking atFit() straight after resize()
        // could pass with the values of the old window size.
        QVERIFY(LvTest::waitFor([&] { return qAbs(t.tab.bottomFrame()->fitZoom() - fit) > 1e-6; }, 3000));
        QVERIFY(atFit(t));
        // Three times the fit is far enough away that a view which wrongly returned to fit after
        // the next resize would be noticed.
        const double zoomedIn = t.tab.bottomFrame()->fitZoom() * 3;
        t.tab.bottomFrame()->zoomSlider()->setValue(zoomedIn);
        t.tab.resize(1100, 750);
        // Waits past the view's settle time with 100 ms to spare. Nothing is expected to change,
        // so there is no condition to wait for, and a check made earlier would prove nothing.
        QTest::qWait(GraphicsView::kResizeSettleMs + 100);
        QVERIFY(qAbs(t.tab.graphicsView()->zoom() - zoomedIn) < 0.01);
    }

    void aPasteWhileBusyIsIgnored()
    {
        ShownCollageTab t;
        // Declared after the tab's fixture, so it is destroyed first and leaves the tab's list of
        // children. In the other order the tab would delete a child that lives on the stack.
        CoWaitingWidget waiting(&t.tab);
        t.tab.setWaitingWidget(&waiting);
        QMimeData data;
        data.setImageData(solidPhoto(photoColor(3)));
        t.tab.showWaiting(false, 0);
        QVERIFY(t.tab.isWaiting());
        t.tab.sharePasteImage(data);
        QCOMPARE(photoIndexes(*t.item()), (QList<int>{-1, -1, -1, -1}));
        t.tab.hideWaiting();
        // The same data once more. Had the refused paste been queued instead of dropped, region 1
        // would hold a photo as well.
        t.tab.sharePasteImage(data);
        QCOMPARE(photoIndexes(*t.item()), (QList<int>{3, -1, -1, -1}));
        // The overlay is about to be destroyed while the tab lives on a little longer, so the tab
        // must let go of the pointer first.
        t.tab.setWaitingWidget(nullptr);
    }

    void thePasteKeyFillsTheNextRegion()
    {
        ShownCollageTab t;
        if (t.tab.bottomFrame()->shareHelper())
            QSKIP("the sharing area supplies the paste item");
        // Allocated on the heap because the clipboard takes ownership of the data in
        // setMimeData().
        auto *data = new QMimeData;
        data->setImageData(solidPhoto(photoColor(4)));
        QApplication::clipboard()->setMimeData(data);
        t.tab.graphicsView()->setFocus();
        QTest::keyClick(t.tab.graphicsView(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(photoIndexes(*t.item()), (QList<int>{4, -1, -1, -1}));
    }

    void thePasteEntryIsDisabledOnlyWhileTheMenuShowsText()
    {
        ShownCollageTab t;
        if (t.tab.bottomFrame()->shareHelper())
            QSKIP("the sharing area supplies the paste item");
        QAction *paste = t.tab.bottomFrame()->pasteAction();
        QVERIFY(paste);
        QApplication::clipboard()->setText(QStringLiteral("just text"));
        // Both flags start with the value that fails the checks below, so a menu that never
        // appears cannot pass.
        bool enabledWhileOpen = true;
        bool listed = false;
        // Set up before the menu is opened. The flags are read as soon as triggerMoreMenu()
        // returns, so the handler must have run by then; it also closes the menu.
        whenPopup([&](QMenu *menu) {
            if (menu) {
                listed = menu->actions().contains(paste);
                enabledWhileOpen = paste->isEnabled();
                menu->close();
            }
        });
        t.tab.bottomFrame()->triggerMoreMenu(t.tab.mapToGlobal(QPoint(100, 100)));
        QVERIFY(listed);
        QVERIFY(!enabledWhileOpen);
        // QAction::trigger() does nothing on a disabled action, so the entry has to be enabled
        // again for the next step to reach the paste code, which must then place nothing for plain
        // text.
        QVERIFY(paste->isEnabled());
        paste->trigger();
        QCOMPARE(photoIndexes(*t.item()), (QList<int>{-1, -1, -1, -1}));
    }

    void theOpenDialogRemembersNoBundleFolder_data()
    {
        QTest::addColumn<bool>("bundle");
        QTest::newRow("plain folder") << false;
        QTest::newRow("bundle") << true;
    }

    void theOpenDialogRemembersNoBundleFolder()
    {
        QFETCH(bool, bundle);
        const QString folder = mDir + (bundle ? "/pack.bundle" : "/plain");
        QDir().mkpath(folder);
        const QString path = writeSolidPhoto(folder, QStringLiteral("open.png"), photoColor(1));
        if (bundle)
            FS::setBundleFoldersForTesting({folder});
        ShownCollageTab t;
        whenModal<QFileDialog>([&](QFileDialog *dialog) {
            chooseFile(dialog, path);
            // accept() is protected in QFileDialog but public in QDialog. The cast makes the call
            // possible, and being virtual it still runs the file dialog's own version.
            static_cast<QDialog *>(dialog)->accept();
        });
        QTest::mouseClick(LvTest::child<QAbstractButton>(&t.tab, "openButton"), Qt::LeftButton);
        QVERIFY(LvTest::waitFor([&] { return photoIndexOf(*t.item(), 0) == 1; }, 3000));
        // The fallback is an empty string, so in the bundle row an empty result shows that no
        // folder was remembered.
        QCOMPARE(CoConfig::stringValue(QStringLiteral("Common/OpenPath"), QString()), bundle ? QString() : folder);
    }

    void theZoomSliderHeldKeepsFastMode()
    {
        ShownCollageTab t;
        ZoomSlider *slider = t.tab.bottomFrame()->zoomSlider();
        QVERIFY(!t.tab.graphicsView()->isFastMode());
        Q_EMIT slider->sliderPressed();
        QVERIFY(t.tab.graphicsView()->isFastMode());
        // A new value while the slider is held must not end fast mode; only the release does.
        slider->setValue(t.tab.bottomFrame()->fitZoom() * 2);
        QVERIFY(t.tab.graphicsView()->isFastMode());
        Q_EMIT slider->sliderReleased();
        QVERIFY(!t.tab.graphicsView()->isFastMode());
    }

    void theObjectLayerFollowsFastMode()
    {
        ShownCollageTab t;
        t.tab.controlFrame()->propertyDialog()->createNewTextItem();
        const QList<EditorObjectItem *> objects = t.tab.objectControlItem()->allItemList();
        QCOMPARE(objects.size(), 1);
        QVERIFY(!objects.first()->fastMode());
        t.tab.graphicsView()->enterFastMode();
        QVERIFY(objects.first()->fastMode());
        t.tab.graphicsView()->leaveFastMode();
        QVERIFY(!objects.first()->fastMode());
    }

    void theTabButtonAppearsAndTakesDrops()
    {
        CollageWidget::registerTab();
        // The window must start on another tab. If the collage were already current, the check
        // after the drop could not show that the drop switched to it.
        CoConfig::setValue(QStringLiteral("MainWindow/LastTab"), QStringLiteral("viewer"));
        MainWindow window(false);
        window.resize(1200, 800);
        window.show();
        QAbstractButton *button = window.tabButton(QStringLiteral("collage"));
        QVERIFY(button);
        QVERIFY(button->isVisible());
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(photoFile(QStringLiteral("tab0.png"), 0)),
                      QUrl::fromLocalFile(photoFile(QStringLiteral("tab1.png"), 1))});
        const QPoint at(button->width() / 2, button->height() / 2);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(button, &enter);
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(button, &drop);
        QCOMPARE(window.currentTab(), QStringLiteral("collage"));
        auto *tab = qobject_cast<CollageWidget *>(window.tabs().value(QStringLiteral("collage")));
        QVERIFY(tab);
        const QList<int> filled = photoIndexes(*tab->graphicsItem());
        // This window builds its own collage with the template it starts with, not the fixture's,
        // so only the first two regions are compared.
        QCOMPARE(filled.mid(0, 2), (QList<int>{0, 1}));
        // The registry is shared by the whole process, so the tab is taken out again for whatever
        // runs afterwards.
        CommTabRegistry::unregisterTab(QStringLiteral("collage"));
    }
};

LV_TEST_CLASS(TstCollageWidget)
#include "tst_collagewidget.moc"
