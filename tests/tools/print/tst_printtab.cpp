// The Print tab and its bottom bar driven as a user: photos from the explorer,
// drops on the canvas, how the view is fitted or keeps its zoom, the navigator,
// the print button, the open dialog's folder, the clipboard entry of the more
// menu, the strip's commands, and the tab button of the main window.
#include "PrintTabFixture.h"

#include "CoResource.h"
#include "CoStandardPaths.h"
#include "CommTabRegistry.h"
#include "FS.h"
#include "MainWindow.h"
#include "ShareHelper.h"
#include "ShareMenuRegistry.h"
#include "TestModal.h"
#include "ViewerModule.h"
#include "ZoomNavigationWidget.h"
#include "ZoomSlider.h"

#include <QClipboard>
#include <QComboBox>
#include <QDropEvent>
#include <QFileDialog>
#include <QMimeData>
#include <QSignalSpy>
#include <QUrl>

using namespace PrintTabFixture;

namespace {

void dropOnPrintCanvas(QWidget *target, QMimeData &data)
{
    const QPoint at(target->width() / 2, target->height() / 2);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    QVERIFY(drop.isAccepted());
}

// The zoom that shows one page with its gap in the view, a twentieth of the view
// left free, worked out from the page's pixel size at the pinned preview resolution.
double onePageZoom(PrintTab &t)
{
    const QSize page = t.item()->pagePixelSize(true);
    const QSize view = t.view()->size();
    return qMin(2.0, 0.95 * qMin(double(view.width()) / page.width(), double(view.height()) / page.height()));
}

} // namespace

class TstPrintTab : public QObject
{
    Q_OBJECT

    QTemporaryDir mTemp;
    QString mDir;
    TabPrinterSource mSource;

private Q_SLOTS:
    void initTestCase()
    {
        mDir = LvTest::newTempDir(mTemp);
        QVERIFY(CoResource::loadBinaryResource(CoResource::defaultBundlePath()));
        // A screen's resolution: a page fitted with its gap leaves room for the scene's margin.
        PrintControlFrame::setPreviewDpiForTesting(96);
        ViewerModule::registerModule();
        ShareHelper::registerModule();
    }
    void cleanupTestCase()
    {
        PrintDialog::setPrinterSource(nullptr);
        PrintControlFrame::setPreviewDpiForTesting(0);
        ShareMenuRegistry::setFactory(nullptr);
    }
    void init()
    {
        resetPrintTabSettings();
        mSource = TabPrinterSource();
        mSource.pdfDir = mDir;
        listTwoPrinters(mSource);
        PrintDialog::setPrinterSource(&mSource);
    }
    void cleanup() { FS::setBundleFoldersForTesting({}); }

    void explorerDoubleClickAppendsSelectsAndScrolls()
    {
        PrintTab t;
        QVERIFY(t.view()->dropHintLabel()->isVisible());
        QVERIFY(!t.tab->bottomFrame()->printButton()->isEnabled());
        t.addPhotos(14);
        QVERIFY(t.tab->bottomFrame()->printButton()->isEnabled());
        QVERIFY(!t.view()->dropHintLabel()->isVisible());
        t.selectRows({0, 1});
        t.tab->explorerImageDoubleClicked(CombineFixture::writePhoto(mDir, "clicked.png", QSize(80, 60)));
        QCOMPARE(t.model()->rowCount(), 15);
        QCOMPARE(t.model()->data(t.model()->index(14, 0), PrintListModel::FileNameRole).toString(),
                 QStringLiteral("clicked.png"));
        QCOMPARE(t.selectedRows(), QList<int>{14});
        QCOMPARE(t.selection()->currentIndex().row(), 14);
        HIconListView *strip = t.tab->listView();
        QVERIFY(strip->visualRect(t.model()->index(14, 0)).intersects(strip->viewport()->rect()));
        QVERIFY(strip->hasFocus());

        // An unreadable file adds nothing and keeps the selection.
        const QString broken = mDir + QStringLiteral("/broken.png");
        QVERIFY(LvTest::writeFile(broken, "not a picture"));
        t.tab->explorerImageDoubleClicked(broken);
        QCOMPARE(t.model()->rowCount(), 15);
        QCOMPARE(t.selectedRows(), QList<int>{14});

        // The print button follows the row count.
        t.model()->removeRows(0, t.model()->rowCount());
        QCOMPARE(t.model()->rowCount(), 0);
        QVERIFY(!t.tab->bottomFrame()->printButton()->isEnabled());
        QVERIFY(t.view()->dropHintLabel()->isVisible());
    }

    void dropsOnTheCanvas()
    {
        PrintTab t;
        t.addPhotos(1);
        QMimeData files;
        files.setUrls({QUrl::fromLocalFile(CombineFixture::writePhoto(mDir, "d1.png", QSize(50, 40))),
                       QUrl::fromLocalFile(CombineFixture::writePhoto(mDir, "d2.png", QSize(50, 40)))});
        dropOnPrintCanvas(t.view()->viewport(), files);
        QCOMPARE(t.model()->rowCount(), 3);
        QCOMPARE(t.selectedRows(), (QList<int>{1, 2}));
        QCOMPARE(t.selection()->currentIndex().row(), 1);

        QMimeData text;
        text.setText(QStringLiteral("just words"));
        dropOnPrintCanvas(t.view()->viewport(), text);
        QCOMPARE(t.model()->rowCount(), 3);
        QCOMPARE(t.selectedRows(), (QList<int>{1, 2}));
    }

    void fitZoomAndNavigator()
    {
        PrintTab t;
        ZoomNavigationWidget *navigator = t.tab->navigation();
        QVERIFY(navigator);
        ZoomSlider *slider = t.tab->bottomFrame()->zoomSlider();
        QVERIFY(!navigator->isVisible());

        t.addPhotos(3);
        const double fit = t.view()->zoom();
        QVERIFY(qAbs(fit - onePageZoom(t)) < 1e-6);
        // Zoomed out until the page with its margins fits: no navigator.
        slider->setValue(fit * 0.8);
        QVERIFY(t.view()->isSceneFullyVisible());
        QVERIFY(!navigator->isVisible());

        // Zoomed in, more photos keep the zoom and the navigator shows.
        const double zoomedIn = fit * 3;
        slider->setValue(zoomedIn);
        QVERIFY(qAbs(t.view()->zoom() - zoomedIn) < 0.01);
        QVERIFY(navigator->isVisible());
        t.addPhotos(40);
        QVERIFY(t.item()->pageCount() > 1);
        QVERIFY(qAbs(t.view()->zoom() - zoomedIn) < 0.01);
        QVERIFY(navigator->isVisible());

        // A new paper fits one page again.
        chooseEntry(t.panel()->paperComboBox(), 1);
        QVERIFY(qAbs(t.view()->zoom() - onePageZoom(t)) < 1e-6);

        // Zoom from the canvas moves the slider without an echo.
        QSignalSpy echoes(t.tab->bottomFrame(), &PrintBottomFrame::zoomChanged);
        t.view()->setZoom(t.view()->zoom() * 1.5);
        QVERIFY(qAbs(slider->value() - t.view()->zoom()) < 0.01);
        QCOMPARE(echoes.count(), 0);

        // An empty list hides the navigator whatever the zoom.
        t.model()->removeRows(0, t.model()->rowCount());
        QVERIFY(!navigator->isVisible());
    }

    void openDialogFolder_data()
    {
        QTest::addColumn<bool>("bundle");
        QTest::newRow("plain folder") << false;
        QTest::newRow("bundle") << true;
    }
    void openDialogFolder()
    {
        QFETCH(bool, bundle);
        const QString folder = mDir + (bundle ? "/pack.app" : "/plain");
        QDir().mkpath(folder);
        const QString path = CombineFixture::writePhoto(folder, "open.png", QSize(30, 30));
        if (bundle)
            FS::setBundleFoldersForTesting({folder});
        QDir().mkpath(CoStandardPaths::pictures());
        PrintTab t;
        QString startFolder;
        whenModal<QFileDialog>([&](QFileDialog *dialog) {
            startFolder = dialog->directory().absolutePath();
            chooseFile(dialog, path);
            static_cast<QDialog *>(dialog)->accept();
        });
        t.tab->listView()->setFocus();
        QTest::keyClick(t.tab->listView(), Qt::Key_O, Qt::ControlModifier);
        QVERIFY(LvTest::waitFor([&] { return t.model()->rowCount() == 1; }, 3000));
        QCOMPARE(startFolder, QDir(CoStandardPaths::pictures()).absolutePath());
        QCOMPARE(CoConfig::stringValue(QStringLiteral("Common/OpenPath"), QString()), bundle ? QString() : folder);
    }

    void clipboardEntryAndStripCommands()
    {
        PrintTab t;
        PrintBottomFrame *bar = t.tab->bottomFrame();
        QVERIFY(bar->shareHelper());
        QAction *clipboardEntry = nullptr;
        for (QAction *action : bar->moreMenu()->actions())
            if (action->property("_shareCommand").isValid())
                clipboardEntry = action;
        QVERIFY(clipboardEntry);
        // The share items read nothing from this tab: only open and the clipboard entry.
        QCOMPARE(bar->moreMenu()->actions().size(), 2);

        bool enabled = true;
        QApplication::clipboard()->setText(QStringLiteral("text only"));
        whenPopup([&](QMenu *) { enabled = clipboardEntry->isEnabled(); });
        QTest::mouseClick(LvTest::child<QWidget>(bar, "moreButton"), Qt::LeftButton);
        QVERIFY(!enabled);
        QVERIFY(clipboardEntry->isEnabled());

        QApplication::clipboard()->setImage(CombineFixture::photo(QSize(30, 20)));
        whenPopup([&](QMenu *) { enabled = clipboardEntry->isEnabled(); });
        QTest::mouseClick(LvTest::child<QWidget>(bar, "moreButton"), Qt::LeftButton);
        QVERIFY(enabled);

        // The strip's commands: paste adds the image, anything else does nothing.
        bar->processListContextMenu(QStringLiteral("rotate"));
        QCOMPARE(t.model()->rowCount(), 0);
        bar->processListContextMenu(QStringLiteral("paste"));
        QVERIFY(LvTest::waitFor([&] { return t.model()->rowCount() == 1; }, 3000));
        QCOMPARE(t.selectedRows(), QList<int>{0});
    }

    void tabButtonOfTheMainWindow()
    {
        PrintWidget::registerTab();
        CoConfig::setValue(QStringLiteral("MainWindow/LastTab"), QStringLiteral("viewer"));
        MainWindow window(false);
        window.resize(1200, 800);
        window.show();
        QAbstractButton *button = window.tabButton(QStringLiteral("print"));
        QVERIFY(button);
        QVERIFY(button->isVisible());
        QVERIFY(!window.tabs().contains(QStringLiteral("print")));
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(window.currentTab(), QStringLiteral("print"));
        auto *tab = qobject_cast<PrintWidget *>(window.tabs().value(QStringLiteral("print")));
        QVERIFY(tab);
        QVERIFY(tab->isVisible());
        CommTabRegistry::unregisterTab(QStringLiteral("print"));
    }
};

LV_TEST_CLASS(TstPrintTab)
#include "tst_printtab.moc"
