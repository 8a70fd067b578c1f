// The Combine tab driven as a user: photos from the explorer, drops on the canvas
// and on the tab button, how the zoom is fitted or kept, the canvas's right-click
// menus, saving with an empty list, and the open dialog's remembered folder.
#include "CombineTabFixture.h"

#include "CoIconButton.h"
#include "CommTabRegistry.h"
#include "FS.h"
#include "MainWindow.h"
#include "SaveUtils.h"
#include "TestModal.h"
#include "ZoomSlider.h"

#include <QDropEvent>
#include <QFileDialog>
#include <QMimeData>
#include <QUrl>

using namespace CombineFixture;

namespace {

// Delivers a drag to target the way Qt would, as an enter event followed by a drop at the same
// point, the middle of the widget. sendEvent() returns only after the event is handled, so data
// can live on the stack; a handler that wants the files later has to copy the paths during the
// drop.
void dropFiles(QWidget *target, const QStringList &paths)
{
    QMimeData data;
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls << QUrl::fromLocalFile(path);
    data.setUrls(urls);
    const QPoint at(target->width() / 2, target->height() / 2);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
}

// The viewport point over an output pixel of the picture.
QPoint viewPoint(CombineTab &t, const QPointF &outputPoint)
{
    // Output pixels are counted from the top left of the item's bounding rectangle, so (0, 0) is
    // the picture's corner wherever the item lies in the scene. The result depends on the current
    // zoom and scroll position, so work it out again after either changes.
    return t.tab.graphicsView()->mapFromScene(t.item()->boundingRect().topLeft() + outputPoint);
}

bool fitted(CombineTab &t)
{
    // Reads the slider's fit value afresh at each call, so after a resize or a layout change this
    // holds only if the view has followed the new fit.
    return qAbs(t.tab.graphicsView()->zoom() - t.tab.bottomFrame()->zoomSlider()->fitValue()) < 1e-6;
}

} // namespace

// Qt Test runs the private slots as tests, with init() and cleanup() around each one and around
// each data row. Each test builds its own tab; the folder in mDir is shared, so the tests give
// their photos different names.
class TstCombineWidget : public QObject
{
    Q_OBJECT

    QTemporaryDir mTemp;
    QString mDir;

private Q_SLOTS:
    void initTestCase() { mDir = LvTest::newTempDir(mTemp); }
    void init() { resetCombineSettings(); }
    void cleanup()
    {
        // cleanup() also runs when a check has ended the test early. The save hook captures a
        // local counter by reference, so it must not outlive its test.
        SaveUtils::setSaveDialogForTesting(nullptr);
        FS::setBundleFoldersForTesting({});
    }

    void explorerDoubleClickAppendsAndFits()
    {
        CombineTab t;
        QVERIFY(t.tab.graphicsView()->dropHintLabel()->isVisible());
        QVERIFY(!t.tab.bottomFrame()->saveButton()->isEnabled());
        t.tab.explorerImageDoubleClicked(writePhoto(mDir, "first.png", QSize(2000, 1500)));
        QTRY_COMPARE(t.model()->rowCount(), 1);
        QVERIFY(!t.tab.graphicsView()->dropHintLabel()->isVisible());
        QVERIFY(t.tab.bottomFrame()->saveButton()->isEnabled());
        QVERIFY(fitted(t));
        QVERIFY(t.tab.graphicsView()->isSceneFullyVisible());
        // Twelve more photos make 13 rows, so the newest is row 12. It has to be selected, current
        // and scrolled into the list's viewport.
        for (int i = 0; i < 12; ++i)
            t.tab.explorerImageDoubleClicked(writePhoto(mDir, QStringLiteral("more%1.png").arg(i), QSize(300, 200)));
        QTRY_COMPARE(t.model()->rowCount(), 13);
        QCOMPARE(t.selectedRows(), QList<int>{12});
        QCOMPARE(t.selection()->currentIndex().row(), 12);
        QVERIFY(t.tab.listView()->visualRect(t.model()->index(12, 0)).intersects(t.tab.listView()->viewport()->rect()));
        QVERIFY(t.tab.listView()->hasFocus());
    }

    void droppedFilesAreSelected()
    {
        CombineTab t;
        t.addPictures({photo(QSize(100, 100))});
        dropFiles(t.tab.graphicsView()->viewport(),
                  {writePhoto(mDir, "d1.png", QSize(50, 50)), writePhoto(mDir, "d2.png", QSize(50, 50)),
                   writePhoto(mDir, "d3.png", QSize(50, 50))});
        QTRY_COMPARE(t.model()->rowCount(), 4);
        // Row 0 was there before, so the three dropped files become rows 1 to 3. All of them are
        // selected, and the first of them, not the last, is current.
        QCOMPARE(t.selectedRows(), (QList<int>{1, 2, 3}));
        QCOMPARE(t.selection()->currentIndex().row(), 1);
        QCOMPARE(t.model()->item(3)->fileName, QStringLiteral("d3.png"));
    }

    void typeChangeRefitsMarginKeepsTheZoom()
    {
        CombineTab t;
        t.addPictures({photo(QSize(800, 600)), photo(QSize(800, 600)), photo(QSize(800, 600))});
        QVERIFY(fitted(t));
        GraphicsView *view = t.tab.graphicsView();
        // Twice the fit value is clearly not fitted, so a refit would show up as a changed zoom.
        const double zoomedIn = t.tab.bottomFrame()->zoomSlider()->fitValue() * 2;
        t.tab.bottomFrame()->zoomSlider()->setValue(zoomedIn);
        QVERIFY(qAbs(view->zoom() - zoomedIn) < 0.01);
        t.control<CoSliderBox>("marginBox")->setValue(20);
        QVERIFY(qAbs(view->zoom() - zoomedIn) < 0.01);
        // The first click changes the type and refits. The second, further down, hits the type
        // already chosen and must leave the doubled zoom alone; a new column count then refits
        // again.
        QTest::mouseClick(t.control<QAbstractButton>("tileButton"), Qt::LeftButton);
        QVERIFY(fitted(t));
        t.tab.bottomFrame()->zoomSlider()->setValue(t.tab.bottomFrame()->zoomSlider()->fitValue() * 2);
        QTest::mouseClick(t.control<QAbstractButton>("tileButton"), Qt::LeftButton);
        QVERIFY(!fitted(t));
        t.control<QComboBox>("columnCombo")->setFocus();
        QTest::keyClick(t.control<QComboBox>("columnCombo"), Qt::Key_Down);
        QVERIFY(fitted(t));
    }

    void resizingKeepsFitOrZoom()
    {
        CombineTab t;
        t.addPictures({photo(QSize(800, 600)), photo(QSize(800, 600))});
        const double fit = t.tab.bottomFrame()->zoomSlider()->fitValue();
        t.tab.resize(900, 650);
        // Waits for the fit value itself to move. Checked straight after resize(), fitted() could
        // pass on the old size's values.
        QVERIFY(LvTest::waitFor([&] { return qAbs(t.tab.bottomFrame()->zoomSlider()->fitValue() - fit) > 1e-6; }, 3000));
        QVERIFY(fitted(t));
        const double zoomedIn = t.tab.bottomFrame()->zoomSlider()->fitValue() * 3;
        t.tab.bottomFrame()->zoomSlider()->setValue(zoomedIn);
        t.tab.resize(1100, 750);
        // Outlasts the view's settling delay, so that a late refit would be caught by the check
        // below.
        QTest::qWait(GraphicsView::kResizeSettleMs + 100);
        QVERIFY(qAbs(t.tab.graphicsView()->zoom() - zoomedIn) < 0.01);
    }

    void rightClicksOpenTheMenus()
    {
        CombineTab t;
        // With a margin of 40 and photos of 400 x 400, output point (10, 10) lies in the margin
        // beside every photo, while (240, 240) is the centre of the first: 40 + 200 each way.
        t.item()->setMargin(40);
        t.addPictures({photo(QSize(400, 400)), photo(QSize(400, 400))});
        QWidget *viewport = t.tab.graphicsView()->viewport();
        // Starts with no selection, so the empty selection after the click shows that a
        // right-click beside the photos selects nothing.
        t.selectRows({});
        QStringList entries;
        // Set up before the click, since the menu may open while the click is still being handled.
        whenPopup([&](QMenu *menu) { entries = menuEntries(menu); });
        QTest::mouseClick(viewport, Qt::RightButton, {}, viewPoint(t, QPointF(10, 10)));
        QVERIFY(entries.contains(t.tab.bottomFrame()->openPhotosAction()->text()));
        QVERIFY(t.selectedRows().isEmpty());

        entries.clear();
        QMenu *stripMenu = nullptr;
        whenPopup([&](QMenu *menu) {
            entries = menuEntries(menu);
            stripMenu = menu;
        });
        // At y = 580 the point is below the first photo, which ends at 40 + 400 = 440, and inside
        // the second. The right-click must select row 1 before its menu is read.
        QTest::mouseClick(viewport, Qt::RightButton, {}, viewPoint(t, QPointF(240, 540 + 40)));
        QCOMPARE(t.selectedRows(), QList<int>{1});
        QVERIFY(stripMenu != nullptr);
        QVERIFY(!entries.contains(t.tab.bottomFrame()->openPhotosAction()->text()));
        QVERIFY(entries.size() > 3);

        // A left press beside every photo selects nothing.
        QTest::mouseClick(viewport, Qt::LeftButton, {}, viewPoint(t, QPointF(10, 10)));
        QVERIFY(t.selectedRows().isEmpty());
        QTest::mouseClick(viewport, Qt::LeftButton, {}, viewPoint(t, QPointF(240, 240)));
        QCOMPARE(t.selectedRows(), QList<int>{0});
    }

    void saveWithAnEmptyListDoesNothing()
    {
        CombineTab t;
        int asked = 0;
        // Counts the requests in place of showing a dialog.
        SaveUtils::setSaveDialogForTesting([&](const SaveUtils::SaveDialogRequest &) {
            ++asked;
            return QString();
        });
        // Keyboard shortcuts work only in the active window, so the tab must be active before
        // Ctrl+S is sent.
        QApplication::setActiveWindow(&t.tab);
        QVERIFY(QTest::qWaitForWindowActive(&t.tab));
        t.tab.listView()->setFocus();
        QTest::keyClick(t.tab.listView(), Qt::Key_S, Qt::ControlModifier);
        t.tab.controlFrame()->saveImage();
        // Gives a delayed reaction time to arrive; a count read at once could be 0 merely because
        // nothing had run yet.
        QTest::qWait(300);
        QCOMPARE(asked, 0);
        // The counter-check: the same key with one photo asks exactly once, so the 0 above was due
        // to the empty list and not to a dead shortcut.
        t.addPictures({photo(QSize(10, 10))});
        // The key clicks the button, which reacts after its press animation.
        QTest::keyClick(t.tab.listView(), Qt::Key_S, Qt::ControlModifier);
        QVERIFY(LvTest::waitFor([&] { return asked == 1; }, 3000));
    }

    void openDialogRemembersNoBundleFolder_data()
    {
        QTest::addColumn<bool>("bundle");
        QTest::newRow("plain folder") << false;
        QTest::newRow("bundle") << true;
    }

    void openDialogRemembersNoBundleFolder()
    {
        QFETCH(bool, bundle);
        const QString folder = mDir + (bundle ? "/pack.bundle" : "/plain");
        QDir().mkpath(folder);
        const QString path = writePhoto(folder, "open.png", QSize(30, 30));
        if (bundle)
            FS::setBundleFoldersForTesting({folder});
        CombineTab t;
        // Must be in place before trigger() opens the dialog. accept() is protected in QFileDialog
        // but public in QDialog; being virtual, the call through the base still runs the file
        // dialog's own version.
        whenModal<QFileDialog>([&](QFileDialog *dialog) {
            chooseFile(dialog, path);
            static_cast<QDialog *>(dialog)->accept();
        });
        t.tab.bottomFrame()->openPhotosAction()->trigger();
        QVERIFY(LvTest::waitFor([&] { return t.model()->rowCount() == 1; }, 3000));
        // The photo loads in both rows; only the plain folder may be stored as the next starting
        // point.
        QCOMPARE(CoConfig::stringValue(QStringLiteral("Common/OpenPath"), QString()), bundle ? QString() : folder);
    }

    void tabButtonTakesDrops()
    {
        // The tab has to be registered before the window is built. The stored last tab names
        // another one, so that setting cannot be what brings up the Combine tab.
        CombineWidget::registerTab();
        CoConfig::setValue(QStringLiteral("MainWindow/LastTab"), QStringLiteral("viewer"));
        MainWindow window(false);
        window.resize(1200, 800);
        window.show();
        QAbstractButton *button = window.tabButton(QStringLiteral("combine"));
        QVERIFY(button);
        QVERIFY(button->isVisible());
        dropFiles(button, {writePhoto(mDir, "tab1.png", QSize(40, 40)), writePhoto(mDir, "tab2.png", QSize(40, 40))});
        // The switch of tabs is checked at once, as it must happen during the drop; the photos may
        // arrive later and are waited for.
        QCOMPARE(window.currentTab(), QStringLiteral("combine"));
        auto *tab = qobject_cast<CombineWidget *>(window.tabs().value(QStringLiteral("combine")));
        QVERIFY(tab);
        QTRY_COMPARE(tab->listModel()->rowCount(), 2);
        CommTabRegistry::unregisterTab(QStringLiteral("combine"));
    }
};

// The class with Q_OBJECT is defined in this .cpp, so its moc output has to be included here,
// after the definition.
LV_TEST_CLASS(TstCombineWidget)
#include "tst_combinewidget.moc"
