// The Cutout tab driven as a user: its button in the main window, the start state,
// dropped files and pasted images, the size text, the canvas's right click, the
// zoom on resizing, saving as PNG and JPEG and a failed write, the adjustment mask
// put on the clipboard, and pastes while busy.
#include "CutoutFixture.h"

#include "CoIconButton.h"
#include "CommTabRegistry.h"
#include "EditorMaskHistory.h"
#include "IMGImage.h"
#include "JpegQualityDialog.h"
#include "MainWindow.h"
#include "SaveUtils.h"
#include "ShowInFinderDialog.h"
#include "TestModal.h"
#include "ToolsModule.h"
#include "CoWaitingWidget.h"
#include "ZoomSlider.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QDropEvent>
#include <QImageReader>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QUrl>

using namespace CutoutFixture;

namespace {

// Sends a drag enter and a drop straight to the target, without a real drag of the platform. Both
// calls of sendEvent return after the handlers have run, so the mime data may live on the stack
// here. The pictures themselves load later, which is why callers poll or wait for a signal.
void dropFiles(QWidget *target, const QStringList &paths)
{
    QMimeData data;
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls << QUrl::fromLocalFile(path);
    data.setUrls(urls);
    const QPoint at(target->width() / 2, target->height() / 2);
    // The enter has to come first: QApplication passes a drop on to the widget that accepted the
    // drag enter before it.
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
}

// The suffix in the name picks the file format. A failed save gives an empty path instead of
// stopping the test.
QString writePicture(const QString &dir, const QString &name, const QImage &image)
{
    const QString path = dir + QLatin1Char('/') + name;
    return image.save(path) ? path : QString();
}

// With the bar at x 50 and 20 wide, columns 0 to 49 are white, 50 to 69 black and 70 to 119 white.
// The points x = 10, 60 and 100 in row 30 used below fall one into each part.
const QSize kTabPhotoSize(120, 60);

} // namespace

// Each test builds its own tab, but the settings, the temporary folder, the save dialog hook, the
// clipboard and the tab registry outlive it. A new test has to start from known values for those
// it reads.
class TstCutoutTab : public QObject
{
    Q_OBJECT

    QTemporaryDir mTemp;
    // Shared by all tests, and files stay in it from one test to the next. A test that waits for
    // its file to appear needs a name of its own, or a leftover would satisfy it at once.
    QString mDir;

private Q_SLOTS:
    void initTestCase() { mDir = LvTest::newTempDir(mTemp); }
    // Qt Test runs this before each test function and each data row, so settings stored by one
    // save do not reach the next test.
    void init() { resetCutoutSettings(); }
    // The installed dialog lambdas capture locals of their test by reference. Qt Test runs this
    // after a failed test too, so no hook outlives the variables it writes to.
    void cleanup() { SaveUtils::setSaveDialogForTesting(nullptr); }

    // The tab row shows "cutout" once the tools register their tabs; clicking it
    // opens the tab.
    void tabButtonInTheMainWindow()
    {
        QVERIFY(!CommTabRegistry::hasFactory(QStringLiteral("cutout")));
        ToolsModule::registerModule();
        QVERIFY(CommTabRegistry::hasFactory(QStringLiteral("cutout")));
        // Another tab is stored as the last one, so that the click below is what brings up cutout.
        CoConfig::setValue(QStringLiteral("MainWindow/LastTab"), QStringLiteral("intro"));
        {
            // The inner block destroys the window and its tabs before their factories are
            // unregistered.
            MainWindow window(false);
            window.resize(1200, 800);
            window.show();
            QAbstractButton *button = window.tabButton(QStringLiteral("cutout"));
            QVERIFY(button);
            QVERIFY(button->isVisible());
            QTest::mouseClick(button, Qt::LeftButton);
            QCOMPARE(window.currentTab(), QStringLiteral("cutout"));
            // The cast gives null for a missing tab as well as for one of another class, so this
            // covers both.
            QVERIFY(qobject_cast<CutoutWidget *>(window.tabs().value(QStringLiteral("cutout"))));
        }
        for (const QString &id : CommTabRegistry::moduleIds())
            if (id == QLatin1String("cutout") || id == QLatin1String("combine") || id == QLatin1String("anigif"))
                CommTabRegistry::unregisterTab(id);
    }

    void startState()
    {
        CutoutTab t;
        auto *magic = t.tab.findChild<QAbstractButton *>(QStringLiteral("floodfillTabButton"));
        QVERIFY(magic && magic->isChecked());
        // The tool tabs in their order: magic eraser, lasso, brush.
        QList<QAbstractButton *> tabs;
        for (const char *id : {"floodfillTabButton", "lassoTabButton", "brushTabButton"})
            tabs << t.tab.findChild<QAbstractButton *>(QLatin1String(id));
        // The null checks come before the positions are read; the first button was already found
        // above under the same name.
        QVERIFY(tabs.at(1) && !tabs.at(1)->isChecked() && tabs.at(2) && !tabs.at(2)->isChecked());
        QVERIFY(tabs.at(0)->x() < tabs.at(1)->x() && tabs.at(1)->x() < tabs.at(2)->x());
        QVERIFY(!t.tab.controlFrame()->applyButton()->isEnabled());
        QVERIFY(!t.tab.controlFrame()->cancelButton()->isEnabled());
        QVERIFY(!t.tab.controlFrame()->isEnabled());
        // isVisible() needs every ancestor to be shown as well, so this holds only with the tab
        // itself on screen.
        QVERIFY(t.tab.graphicsView()->dropHintLabel()->isVisible());
        for (const char *name : {"undoButton", "redoButton", "revertButton", "compareOriginalButton"})
            QVERIFY2(!t.tab.bottomFrame()->button(name)->isEnabled(), name);
    }

    // The widths 30, 40 and 50 tell which of the three files was loaded.
    void droppedFilesLoadOnlyTheFirst()
    {
        CutoutTab t;
        const QString a = writePicture(mDir, "a.png", barPhoto(QSize(30, 20), 5, 5));
        const QString b = writePicture(mDir, "b.png", barPhoto(QSize(40, 20), 5, 5));
        const QString c = writePicture(mDir, "c.png", barPhoto(QSize(50, 20), 5, 5));
        dropFiles(t.viewport(), {a, b, c});
        QTRY_COMPARE(t.item()->image().size(), QSize(30, 20));
        // Gives a late load of the second or third file time to replace the picture before the
        // size is compared again.
        QTest::qWait(100);
        QCOMPARE(t.item()->image().size(), QSize(30, 20));
        QCOMPARE(t.tab.controlFrame()->imageName(), QStringLiteral("a.png"));
        QVERIFY(t.tab.controlFrame()->isEnabled());
        QVERIFY(!t.tab.graphicsView()->dropHintLabel()->isVisible());

        // A file that cannot be decoded leaves the tab empty, with the hint back.
        QFile broken(mDir + "/broken.png");
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("not a picture");
        // Closing flushes the text to disk, so the loader finds content that fails to decode
        // rather than an empty file.
        broken.close();
        dropFiles(t.viewport(), {broken.fileName()});
        // The picture from the first drop is still loaded at this point, so a null image shows
        // that the failed load cleared it.
        QTRY_VERIFY(t.item()->image().isNull());
        QVERIFY(t.tab.graphicsView()->dropHintLabel()->isVisible());
        QVERIFY(!t.tab.controlFrame()->isEnabled());
    }

    void pasteLoadsAtOnceUnderItsName_data()
    {
        QTest::addColumn<QString>("clipboardName");
        QTest::addColumn<QString>("imageName");
        QTest::addColumn<QString>("shareName");
        QTest::newRow("plain") << "shot.png" << "shot.png" << "shot-cutout.png";
        // The folders in the clipboard name must not reach the file name: what remains is
        // "evil.jpg", whose suffix then gives way to "-cutout.png".
        QTest::newRow("path reduced") << "../../etc/evil.jpg" << "evil.jpg" << "evil-cutout.png";
    }
    void pasteLoadsAtOnceUnderItsName()
    {
        QFETCH(QString, clipboardName);
        QFETCH(QString, imageName);
        QFETCH(QString, shareName);
        CutoutTab t;
        t.paste(barPhoto(kTabPhotoSize, 50, 20), clipboardName);
        // Compared without polling, since a paste must have loaded the picture by the time it
        // returns, unlike a dropped file.
        QCOMPARE(t.item()->image().size(), kTabPhotoSize);
        QCOMPARE(t.tab.controlFrame()->imageName(), imageName);
        QString name;
        QVERIFY(!t.tab.controlFrame()->shareCurrentImage(name).isNull());
        QCOMPARE(name, shareName);
        // Nothing removed: the result is the photo, no arrow.
        QCOMPARE(t.tab.bottomFrame()->infoLabel()->text(), QStringLiteral("120 x 60"));
        QString proposed;
        // Records the path the dialog would open with and returns an empty one, so no target is
        // chosen. The click below has to reach this hook before it returns, as the recorded path
        // is read right after.
        SaveUtils::setSaveDialogForTesting([&](const SaveUtils::SaveDialogRequest &request) {
            proposed = request.path;
            return QString();
        });
        QTest::mouseClick(t.tab.bottomFrame()->button("saveButton"), Qt::LeftButton);
        // completeBaseName() drops just the last suffix: "shot.png" becomes "shot", and a name
        // such as "a.b.png" would keep "a.b".
        QCOMPARE(QFileInfo(proposed).fileName(), QFileInfo(imageName).completeBaseName() + "-cutout.png");
    }

    // Pictures above the decoding bound are refused, pasted or from a file.
    void pictureAboveThePixelBoundIsRefused()
    {
        CutoutTab t;
        const QString path = writePicture(mDir, "large.png", barPhoto(QSize(100, 80), 10, 10));
        // The picture has 100 x 80 = 8000 pixels, above the bound of 5000. The bound is static and
        // outlives the tab, so it is set back to 0 below, after which the same picture loads.
        IMG::Image::setPixelBound(5000);
        t.paste(barPhoto(QSize(100, 80), 10, 10), QStringLiteral("large.png"));
        QVERIFY(t.item()->image().isNull());
        QVERIFY(t.tab.graphicsView()->dropHintLabel()->isVisible());
        // The loader's answer empties the layer again.
        QSignalSpy loaded(t.item(), &CutoutImageItem::historyChanged);
        // The image is already null from the refused paste, so its state cannot tell when the
        // loader is done; the signal does. The spy is created after the paste in order to catch
        // the drop's answer alone.
        dropFiles(t.viewport(), {path});
        // wait() counts signals that arrive while it runs, so the loader's answer must come
        // through the event loop and not during the drop itself.
        QVERIFY(loaded.wait(5000));
        QVERIFY(t.item()->image().isNull());
        QVERIFY(!t.tab.controlFrame()->isEnabled());
        IMG::Image::setPixelBound(0);
        t.paste(barPhoto(QSize(100, 80), 10, 10), QStringLiteral("large.png"));
        QCOMPARE(t.item()->image().size(), QSize(100, 80));
    }

    void pasteWhileBusyIsIgnored()
    {
        CutoutTab t;
        t.tab.setWaitingWidget(new CoWaitingWidget(&t.tab));
        t.paste(barPhoto(kTabPhotoSize, 50, 20), QStringLiteral("first.png"));
        t.tab.showWaiting(false, 0);
        QVERIFY(t.tab.isWaiting());
        QMimeData data;
        data.setImageData(barPhoto(QSize(30, 30), 5, 5));
        t.tab.controlFrame()->sharePasteImage(data);
        // Waiting ends before the size is compared, so a paste that was merely put off until then
        // would show up as 30 x 30.
        t.tab.hideWaiting();
        QCOMPARE(t.item()->image().size(), kTabPhotoSize);
    }

    void rightClickOpensTheMoreMenu()
    {
        CutoutTab t;
        t.paste(barPhoto(kTabPhotoSize, 50, 20));
        QStringList entries;
        // Set up before the click, because the handler must read and close the menu while it is
        // open; the entries are checked as soon as the click returns.
        whenPopup([&](QMenu *menu) {
            entries = menuEntries(menu);
            menu->close();
        });
        QTest::mouseClick(t.viewport(), Qt::RightButton, {}, t.at(10, 30));
        QVERIFY(!entries.isEmpty());
        // Nothing to copy yet.
        QVERIFY2(entries.contains(QCoreApplication::translate("CutoutBottomFrame", "mask/copy") + " (off)"),
                 qPrintable(entries.join(", ")));
        // The click landed on the left white part, where a left click would give a pending result.
        // The right button must not start one.
        QVERIFY(!t.eraser()->canApply());
        QVERIFY(t.item()->maskPreview().first.isNull());
    }

    void resizingRefitsOnlyAtFit()
    {
        CutoutTab t;
        // Much larger than the view, so the fitting zoom depends on the tab's size and stays well
        // below 1.0.
        t.paste(barPhoto(QSize(3000, 2000), 1000, 200));
        GraphicsView *view = t.tab.graphicsView();
        ZoomSlider *slider = t.tab.bottomFrame()->zoomSlider();
        QVERIFY(qAbs(view->zoom() - slider->fitValue()) < 1e-6);
        t.tab.resize(700, 500);
        QTRY_VERIFY(qAbs(view->zoom() - slider->fitValue()) < 1e-6);
        const double fitSmall = slider->fitValue();
        view->setZoom(1.0);
        t.tab.resize(1100, 760);
        // A higher fit value shows that the resize has been handled. Before that, an unchanged
        // zoom would prove nothing.
        QTRY_VERIFY(slider->fitValue() > fitSmall);
        QTest::qWait(100);
        QCOMPARE(view->zoom(), 1.0);
    }

    void savePngKeepsTransparency()
    {
        CutoutTab t;
        // Without trimming the saved picture keeps all 120 x 60 pixels although the left 50
        // columns are removed, so the sample points match the photo's coordinates.
        t.item()->setTrimMask(false);
        t.paste(barPhoto(kTabPhotoSize, 50, 20), QStringLiteral("bar.png"));
        QVERIFY(t.clickAndWait(10, 30));
        const QString path = mDir + "/bar-cutout.png";
        SaveUtils::setSaveDialogForTesting([&](const SaveUtils::SaveDialogRequest &) { return path; });
        // Answers the dialog that follows a successful save; it must be set up before the key
        // press, or the modal dialog would stay open.
        whenModal<ShowInFinderDialog>([](ShowInFinderDialog *dialog) { dialog->reject(); });
        QTest::keyClick(&t.tab, Qt::Key_S, Qt::ControlModifier);
        // The pending result was applied first.
        QTRY_COMPARE(t.item()->undoCount(), 1);
        QTRY_VERIFY(QFileInfo::exists(path));
        const QImage written(path);
        QCOMPARE(written.size(), kTabPhotoSize);
        QVERIFY(written.hasAlphaChannel());
        // PNG is lossless, so the values can be compared exactly. qRgb() has an alpha of 255, so
        // the two lines below also check that the kept pixels are fully opaque.
        QCOMPARE(qAlpha(written.pixel(10, 30)), 0);
        QCOMPARE(written.pixel(60, 30), qRgb(0, 0, 0));
        QCOMPARE(written.pixel(100, 30), qRgb(255, 255, 255));
        QCOMPARE(CoConfig::stringValue(QStringLiteral("Cutout/SaveFormat"), QString()), QStringLiteral("png"));
        // The folder is stored, not the path of the file.
        QCOMPARE(CoConfig::stringValue(QStringLiteral("Cutout/SavePath"), QString()), mDir);
    }

    void saveJpegOverWhiteAtTheChosenQuality()
    {
        CutoutTab t;
        t.item()->setTrimMask(false);
        // Outside the 0 to 100 range of JPEG quality: the dialog must offer 95 instead, and the
        // accepted 60 then replaces the stored value.
        CoConfig::setValue(QStringLiteral("Cutout/JpegQuality"), 400);
        t.paste(barPhoto(kTabPhotoSize, 50, 20), QStringLiteral("bar.png"));
        QVERIFY(t.clickAndWait(60, 30));
        QTest::keyClick(&t.tab, Qt::Key_Return);
        QTRY_COMPARE(t.item()->undoCount(), 1);
        const QString path = mDir + "/bar-cutout.jpg";
        // The returned name ends in ".jpg", and this save goes through the quality dialog, unlike
        // the one to a ".png" path.
        SaveUtils::setSaveDialogForTesting([&](const SaveUtils::SaveDialogRequest &) { return path; });
        int offered = 0;
        whenModal<JpegQualityDialog>([&](JpegQualityDialog *dialog) {
            offered = dialog->quality();
            dialog->setQuality(60);
            dialog->accept();
        });
        whenModal<ShowInFinderDialog>([](ShowInFinderDialog *dialog) { dialog->reject(); });
        t.tab.controlFrame()->saveImage();
        QCOMPARE(offered, 95);
        QCOMPARE(CoConfig::intValue(QStringLiteral("Cutout/JpegQuality"), 0), 60);
        const QImage written(path);
        QCOMPARE(written.size(), kTabPhotoSize);
        // The removed black bar is drawn over white.
        const QColor bar(written.pixel(60, 30));
        // JPEG is lossy, so the white is checked with a margin. Had the transparent bar been
        // flattened without a background, its black would give values near 0.
        QVERIFY2(bar.red() > 240 && bar.green() > 240 && bar.blue() > 240, qPrintable(bar.name()));
    }

    void failedWriteIsReported()
    {
        CutoutTab t;
        t.paste(barPhoto(kTabPhotoSize, 50, 20), QStringLiteral("bar.png"));
        // Neither "missing" nor "folder" exists in the temporary folder, so the file cannot be
        // created.
        const QString path = mDir + "/missing/folder/bar-cutout.png";
        SaveUtils::setSaveDialogForTesting([&](const SaveUtils::SaveDialogRequest &) { return path; });
        QString text;
        whenModal<QMessageBox>([&](QMessageBox *box) {
            text = box->text();
            box->accept();
        });
        t.tab.controlFrame()->saveImage();
        // Which file, and why.
        QCOMPARE(text, QObject::tr("error/notsaved").arg("bar-cutout.png", QObject::tr("error/nofolder")));
        QVERIFY(!QFileInfo::exists(path));
    }

    void copyMaskPutsTheInvertedMask()
    {
        CutoutTab t;
        // With blurring off the mask holds hard values, and with trimming off it keeps the photo's
        // size, so single bytes can be compared by photo coordinates.
        t.item()->setBlurMask(false);
        t.item()->setTrimMask(false);
        t.paste(barPhoto(kTabPhotoSize, 50, 20));
        QVERIFY(t.clickAndWait(10, 30));
        // The result of the click has not been applied; the copied mask must include it all the
        // same.
        t.tab.bottomFrame()->copyMaskAction()->trigger();
        const QMimeData *data = QApplication::clipboard()->mimeData();
        QVERIFY(data && data->hasFormat(QLatin1String(EditorMaskHistory::MaskMimeType)));
        const QVariantMap mask =
            EditorMaskHistory::packageMask(data->data(QLatin1String(EditorMaskHistory::MaskMimeType)));
        const QImage bitmap = mask.value(QStringLiteral("bitmapImage")).value<QImage>();
        // Alpha8 stores one byte per pixel, so the index into a scan line below is the x
        // coordinate.
        QCOMPARE(bitmap.format(), QImage::Format_Alpha8);
        QCOMPARE(bitmap.size(), kTabPhotoSize);
        // Removed pixels (the left white) are 255 in the editor's mask, kept ones 0.
        QCOMPARE(int(bitmap.constScanLine(30)[10]), 255);
        QCOMPARE(int(bitmap.constScanLine(30)[60]), 0);
        // The right part is as white as the clicked one, but the black bar separates them, so the
        // removal does not reach it.
        QCOMPARE(int(bitmap.constScanLine(30)[100]), 0);
    }

    void undoRedoThroughTheBar()
    {
        CutoutTab t;
        t.paste(barPhoto(kTabPhotoSize, 50, 20));
        QVERIFY(t.clickAndWait(10, 30));
        CutoutBottomFrame *bar = t.tab.bottomFrame();
        // Nothing is applied yet: the pending result alone is enough to enable undo.
        QVERIFY(bar->button("undoButton")->isEnabled());
        QVERIFY(!bar->button("redoButton")->isEnabled());
        // A pending result moves only the guide; the size text follows the applied mask.
        QCOMPARE(bar->infoLabel()->text(), QString("120 x 60"));
        QTest::mouseClick(t.tab.controlFrame()->applyButton(), Qt::LeftButton);
        // The left 50 of 120 columns are gone, which leaves 70.
        QCOMPARE(bar->infoLabel()->text(), QString("120 x 60 \u2794 70 x 60"));
        QVERIFY(t.clickAndWait(100, 30));
        // Undo with a pending result takes back exactly that result.
        const QImage afterFirst = t.item()->maskImage().first;
        QTest::mouseClick(bar->button("undoButton"), Qt::LeftButton);
        // The count stays at 1, since the second result was pending and had not become a history
        // step.
        QCOMPARE(t.item()->undoCount(), 1);
        QVERIFY(sameBytes(t.item()->maskImage().first, afterFirst));
        QVERIFY(bar->button("redoButton")->isEnabled());
        // Redo brings the dropped pending result back as an applied step, so the count goes from 1
        // to 2.
        QTest::keyClick(&t.tab, Qt::Key_Y, Qt::ControlModifier);
        QTRY_COMPARE(t.item()->undoCount(), 2);
        // Both white parts removed, the bar kept.
        QVERIFY(sameBytes(t.item()->maskImage().first, maskOf(kTabPhotoSize, QRect(50, 0, 20, 60), 255, 0)));
        // Revert goes back to the photo as loaded, redo steps forward again.
        QTest::mouseClick(bar->button("revertButton"), Qt::LeftButton);
        QCOMPARE(t.item()->undoCount(), 0);
        QVERIFY(sameBytes(t.item()->maskImage().first, filledMask(kTabPhotoSize, 255)));
        QCOMPARE(bar->infoLabel()->text(), QString("120 x 60"));
        // One redo after the revert restores the first step and not the state before the revert,
        // in which both white parts were gone.
        QTest::mouseClick(bar->button("redoButton"), Qt::LeftButton);
        QVERIFY(sameBytes(t.item()->maskImage().first, afterFirst));
    }
};

LV_TEST_CLASS(TstCutoutTab)
#include "tst_cutouttab.moc"
