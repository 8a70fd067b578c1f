/*
 * Drives the stacking picker with real mouse clicks, drag events and modal dialogs. Pictures are
 * written into a temporary folder, a picker is opened on them by mode, and decoding then goes on
 * while the event loop runs. The tests therefore poll for the end of loading before they judge
 * buttons, list or preview, except where the state during loading is the point. Open pickers are
 * looked up by mode in state shared between the tests, so each test's windows must be gone before
 * the next one starts.
 */
#include "LvTest.h"

#include "../../viewer/viewer/ViewerActionsDoubles.h"

#include "BatchFilenameListModel.h"
#include "BatchImageStacksDialog.h"
#include "BatchImageStacksPreviewFrame.h"
#include "BatchImageStacksProgressDialog.h"
#include "CoSandbox.h"
#include "CoSandboxPrompt.h"
#include "CoWaitingWidget.h"
#include "FakeDesktop.h"
#include "ImageStacksImageLoader.h"
#include "TestModal.h"
#include "ViewerActions.h"
#include "ViewerServices.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeView>
#include <QUrl>
#include <QUrlQuery>

namespace {

// Small JPEG shots in a folder of the test's own.
class PickerFiles
{
public:
    // An existing file is kept, so a second call with the same name returns the same path and
    // ignores the shade. Shade 20 gives the colour (20, 90, 190), which lets tests tell shots
    // apart by their red value.
    QString shot(const QString &name, int shade = 100)
    {
        const QString path = mDir.filePath(name);
        if (!QFileInfo::exists(path)) {
            QImage image(160, 120, QImage::Format_RGB32);
            image.fill(qRgb(shade, 90, 200 - shade / 2));
            image.save(path, "JPEG", 90);
        }
        return path;
    }
    // The name may end like a picture or a video while the content is plain text, so a check by
    // suffix accepts it but decoding cannot. Unlike shot(), this overwrites what is there.
    QString broken(const QString &name)
    {
        const QString path = mDir.filePath(name);
        LvTest::writeFile(path, "no picture here");
        return path;
    }

private:
    // Takes the pictures with it when the test function returns, which is before cleanup() closes
    // the pickers still open.
    QTemporaryDir mDir;
};

// Closes every picker (each deletes itself).
void closePickers()
{
    // The lookup gives null for a mode without an open window, so this may be called at any time,
    // also when a test closed its picker itself.
    for (const char *mode : {"focus", "hdr"})
        if (BatchImageStacksDialog *d = BatchImageStacksDialog::openDialog(QLatin1String(mode)))
            d->reject();
    // The window goes only after control is back in the event loop, so the lookup is polled
    // instead of checked once.
    QTRY_VERIFY(!BatchImageStacksDialog::openDialog("focus") && !BatchImageStacksDialog::openDialog("hdr"));
}

// The dialog is fetched by mode after creation. If one of that mode is already open, that one is
// returned and the files are ignored, so close it first to get a fresh list.
BatchImageStacksDialog *openPicker(const QString &mode, const QStringList &files)
{
    BatchImageStacksDialog::createDialog(mode, nullptr, files);
    return BatchImageStacksDialog::openDialog(mode);
}

QStringList pickerPaths(BatchImageStacksDialog *d)
{
    return d->model()->toList();
}

// Drops the files on the picker's list as a file manager does; whether the drag
// was accepted when it entered.
bool dropOn(BatchImageStacksDialog *d, const QStringList &paths)
{
    // May live on the stack because sendEvent() delivers both events before it returns.
    QMimeData data;
    QList<QUrl> urls;
    for (const QString &p : paths)
        urls << QUrl::fromLocalFile(p);
    data.setUrls(urls);
    // Item views take drag and mouse events on their viewport, not on the outer widget.
    QWidget *target = d->listView()->viewport();
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    // A target that refuses the drag gets no drop, as in a real drag. The returned value speaks of
    // the entering only: true does not mean that a file was added.
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return true;
}

void clickRow(BatchImageStacksDialog *d, int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // Clicks the middle of the row as laid out by the view, so selection, preview and buttons
    // react as for a user. With the Control modifier the row joins the selection instead of
    // replacing it.
    QTreeView *view = d->listView();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers,
                      view->visualRect(view->model()->index(row, 0)).center());
}

// The folder-access panel answered by the test.
class PickerPrompt : public CoSandboxPrompt
{
public:
    // Handed back by choose(); a test sets it to the folder being granted.
    QString answer;
    // Counts the folder questions only; askRetry() declines without counting.
    int asked = 0;
    QString choose(const QString &, const QString &, const QString &) override
    {
        ++asked;
        return answer;
    }
    bool askRetry(const QString &, const QString &) override { return false; }
};

// Judged by the waiting widget and not by the merge button, since a list that has finished loading
// with a single valid shot keeps the button disabled.
bool pickerLoaded(BatchImageStacksDialog *d)
{
    return !d->waitingWidget()->isActive();
}

} // namespace

// The stacking picker driven as a user does.
class TstStackPicker : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this after every test function, also after a failed one, so a window left open
    // by a failure does not reach the next test.
    void cleanup() { closePickers(); }

    void oneWindowPerModeAndTheModeDecides()
    {
        PickerFiles files;
        const QStringList three{files.shot("a.jpg", 20), files.shot("b.jpg", 90), files.shot("c.jpg", 160)};
        BatchImageStacksDialog *hdr = openPicker("hdr", three);
        QVERIFY(hdr);
        QVERIFY(hdr->windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(hdr->mergeButton()->text(), QObject::tr("bracketing/merge"));
        // Progress 1 at once, then a third per shot; Merge only after the last.
        auto *bar = hdr->waitingWidget()->findChild<QProgressBar *>();
        QVERIFY(bar);
        // Starts with the value already shown, because the first step happened before anything
        // could be connected to the bar.
        QList<int> progress{bar->value()};
        connect(bar, &QProgressBar::valueChanged, this, [&](int v) { progress << v; });
        QList<bool> merge;
        // Qt calls slots in the order they were connected. This lambda comes after those the
        // picker connected while being built, so it sees the button as they left it for that shot.
        connect(hdr->findChild<ImageStacksImageLoader *>(), &ImageStacksImageLoader::loaded, this,
                [&] { merge << hdr->mergeButton()->isEnabled(); });
        QTRY_VERIFY_WITH_TIMEOUT(pickerLoaded(hdr), 20000);
        // In whole numbers 100 * n / 3 gives 33, 66 and 100 for the three shots. A repeated value
        // would not show up, as valueChanged is emitted on changes only.
        QCOMPARE(progress, (QList<int>{1, 33, 66, 100}));
        QCOMPARE(merge, (QList<bool>{false, false, true}));
        // Alignment starts off for hdr, whereas the focus picker below starts with it on.
        QVERIFY(!hdr->alignCheckBox()->isChecked());

        // A second call brings the open one forward with its old list.
        BatchImageStacksDialog::createDialog("hdr", nullptr, {files.shot("d.jpg")});
        QCOMPARE(BatchImageStacksDialog::openDialog("hdr"), hdr);
        // The new path d.jpg is not merged into the list either.
        QCOMPARE(pickerPaths(hdr), three);

        // Both modes may be open side by side. Two valid shots are enough for the merge button.
        BatchImageStacksDialog *focus = openPicker("focus", three.mid(0, 2));
        QVERIFY(focus && focus != hdr);
        QTRY_VERIFY_WITH_TIMEOUT(pickerLoaded(focus), 20000);
        QVERIFY(focus->alignCheckBox()->isChecked());
        QVERIFY(focus->mergeButton()->isEnabled());

        // "?" opens the mode's help page in the desktop's browser.
        FakeDesktop desktop(FakeDesktop::Generic);
        QTest::mouseClick(LvTest::child<QWidget>(focus, "help"), Qt::LeftButton);
        const QStringList opened = desktop.runs();
        QCOMPARE(opened.size(), 1);
        QCOMPARE(QUrlQuery(QUrl(opened.first())).queryItemValue("id"), QStringLiteral("viewer_focusstacking"));
    }

    void undecodableAndDuplicatedFiles()
    {
        PickerFiles files;
        BatchImageStacksDialog *d = openPicker("focus", {files.shot("a.jpg"), files.broken("b.jpg")});
        QTRY_VERIFY_WITH_TIMEOUT(pickerLoaded(d), 20000);
        // The broken file keeps its row but does not count, and one valid shot is too few to
        // merge.
        QCOMPARE(d->validImageCount(), 1);
        QVERIFY(!d->mergeButton()->isEnabled());
        // The broken row shows nothing.
        clickRow(d, 1);
        QVERIFY(d->preview()->originalImage().isNull());
        clickRow(d, 0);
        QCOMPARE(d->preview()->originalImage().size(), QSize(160, 120));
        // Without this the next openPicker() would return the focus window still open, with its
        // old two files.
        closePickers();

        // The viewer's list naming one path twice still loads completely.
        const QString a = files.shot("a.jpg"), c = files.shot("c.jpg", 30);
        // Three entries but only two different files: loading has to end even though no third file
        // will ever be decoded.
        d = openPicker("focus", {a, a, c});
        QTRY_VERIFY_WITH_TIMEOUT(pickerLoaded(d), 20000);
        QTRY_VERIFY(d->mergeButton()->isEnabled());
    }

    void dropsAndRemovals()
    {
        PickerFiles files;
        const QString a = files.shot("a.jpg"), b = files.shot("b.jpg", 40);
        BatchImageStacksDialog *d = openPicker("focus", {a, b});
        QTRY_VERIFY_WITH_TIMEOUT(pickerLoaded(d), 20000);
        // A listed file adds nothing; two copies of a new one add it once; letter
        // case makes another file.
        QVERIFY(dropOn(d, {a}));
        QCOMPARE(pickerPaths(d).size(), 2);
        const QString c = files.shot("c.jpg", 70), upper = files.shot("C.jpg", 75);
        QVERIFY(dropOn(d, {c, c, upper}));
        QCOMPARE(pickerPaths(d), (QStringList{a, b, c, upper}));
        // Checked without waiting: a and b are ready, but the rows just dropped are still being
        // decoded and hold the button back.
        QVERIFY(!d->mergeButton()->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(d->mergeButton()->isEnabled(), 20000);
        // A drag led by a video is refused.
        QVERIFY(!dropOn(d, {files.broken("clip.mp4"), files.shot("e.jpg")}));
        QCOMPARE(pickerPaths(d).size(), 4);

        // Removing two selected rows drops both; one added again comes from the cache.
        clickRow(d, 2);
        // Control keeps row 2 selected, so the button removes c.jpg and C.jpg together.
        clickRow(d, 3, Qt::ControlModifier);
        QTest::mouseClick(LvTest::child<QPushButton>(d, "remove"), Qt::LeftButton);
        QCOMPARE(pickerPaths(d), (QStringList{a, b}));
        clickRow(d, 1);
        QTest::mouseClick(LvTest::child<QPushButton>(d, "remove"), Qt::LeftButton);
        // Only a.jpg is left, one short of the two shots a merge needs.
        QVERIFY(!d->mergeButton()->isEnabled());
        QVERIFY(dropOn(d, {b}));
        // Deliberately not polled: a shot known from before must count within the drop itself,
        // without another round of loading.
        QVERIFY(d->mergeButton()->isEnabled());
        QTest::mouseClick(LvTest::child<QPushButton>(d, "removeall"), Qt::LeftButton);
        QCOMPARE(d->model()->rowCount(), 0);
        // isVisibleTo() asks whether the hint would show along with the dialog, so the check does
        // not depend on the window really being on screen.
        QVERIFY(LvTest::child<QWidget>(d, "dropHint")->isVisibleTo(d));
    }

    void addAnsweredFromTheCache()
    {
        PickerFiles files;
        const QString a = files.shot("a.jpg"), b = files.shot("b.jpg", 60);
        BatchImageStacksDialog *d = openPicker("focus", {a, b});
        QTRY_VERIFY_WITH_TIMEOUT(pickerLoaded(d), 20000);
        clickRow(d, 1);
        QTest::mouseClick(LvTest::child<QPushButton>(d, "remove"), Qt::LeftButton);
        QVERIFY(!d->mergeButton()->isEnabled());
        // Added again with Add: known to the loader, counted at once.
        whenModal<QFileDialog>([b](QFileDialog *dialog) {
            chooseFile(dialog, b);
            // QFileDialog::accept() is protected, while the QDialog one is public; the virtual
            // call still ends in the file dialog's own version.
            static_cast<QDialog *>(dialog)->accept();
        });
        QTest::mouseClick(LvTest::child<QPushButton>(d, "add"), Qt::LeftButton);
        QCOMPARE(pickerPaths(d), (QStringList{a, b}));
        QVERIFY(d->mergeButton()->isEnabled());
        // The added row becomes current and is previewed without a click.
        QCOMPARE(d->listView()->currentIndex().row(), 1);
        QCOMPARE(d->preview()->originalImage().size(), QSize(160, 120));
    }

    void aRowRemovedWhileLoadingNoLongerBlocks()
    {
        PickerFiles files;
        const QString big = files.shot("big.jpg");
        {
            // Replaces the small shot by one of six million pixels, so that its decoding is still
            // under way when the row is removed.
            QImage image(3000, 2000, QImage::Format_RGB32);
            image.fill(qRgb(10, 20, 30));
            image.save(big, "JPEG", 95);
        }
        BatchImageStacksDialog *d = openPicker("focus", {files.shot("a.jpg"), files.shot("b.jpg", 50), big});
        // big.jpg is decoded first; take it out at once.
        clickRow(d, 2);
        QTest::mouseClick(LvTest::child<QPushButton>(d, "remove"), Qt::LeftButton);
        // The two small shots suffice; the button must not wait for the row that is gone.
        QTRY_VERIFY_WITH_TIMEOUT(d->mergeButton()->isEnabled(), 20000);
        QVERIFY(pickerLoaded(d));
    }

    void mergeHandsOverTheValidShots()
    {
        PickerFiles files;
        const QString a = files.shot("a.jpg", 10), b = files.shot("b.jpg", 200);
        // The broken file stands first, so the checks below can tell the first row from the first
        // valid shot.
        BatchImageStacksDialog *d = openPicker("hdr", {files.broken("x.jpg"), a, b});
        QTRY_VERIFY_WITH_TIMEOUT(pickerLoaded(d), 20000);
        QVERIFY(d->mergeButton()->isEnabled());
        QVariantMap options;
        QList<QImage> shots;
        // The lambda runs inside the event loop of the result dialog, which the click below opens.
        // Options and shots are copied out there, before reject() ends that dialog and the click
        // returns.
        whenModal<BatchImageStacksProgressDialog>(
            [&](BatchImageStacksProgressDialog *result) {
                options = result->options;
                QTRY_VERIFY_WITH_TIMEOUT(!result->result().isNull(), 30000);
                shots = result->shots();
                result->reject();
            },
            30000);
        QTest::mouseClick(d->mergeButton(), Qt::LeftButton);
        QCOMPARE(options.value("usehdr"), QVariant(true));
        QCOMPARE(options.value("usealign"), QVariant(false));
        // The path comes from the first valid shot and not from x.jpg in row 0.
        QCOMPARE(options.value("path"), QVariant(a));
        QCOMPARE(shots.size(), 2);
        // Red is about 10 in the first and 200 in the second, so this proves the list order was
        // kept. JPEG is lossy, hence no exact values.
        QCOMPARE(qRed(shots[0].pixel(5, 5)) < qRed(shots[1].pixel(5, 5)), true);
        // A merge also closes the picker it was started from.
        QTRY_VERIFY(!BatchImageStacksDialog::openDialog("hdr"));
    }

    void sandboxedDropsAskForTheFolder()
    {
        PickerFiles files;
        const QString a = files.shot("a.jpg"), b = files.shot("b.jpg", 60);
        BatchImageStacksDialog *d = openPicker("focus", {a});
        QTRY_VERIFY_WITH_TIMEOUT(pickerLoaded(d), 20000);
        PickerPrompt prompt;
        CoSandboxPrompt::setInstance(&prompt);
        CoSandbox::setEnabledForTesting(true);
        // Both files lie in this folder. The first was loaded while the sandbox was still off, so
        // only the dropped one needs access.
        CoSandbox::setDeniedDirsForTesting({QFileInfo(b).absolutePath()});
        // Refused: asked once, nothing added.
        QVERIFY(dropOn(d, {b}));
        QCOMPARE(prompt.asked, 1);
        QCOMPARE(pickerPaths(d), (QStringList{a}));
        // Granted: the file is listed.
        prompt.answer = QFileInfo(b).absolutePath();
        QVERIFY(dropOn(d, {b}));
        QCOMPARE(pickerPaths(d), (QStringList{a, b}));
        CoSandbox::setEnabledForTesting(false);
        CoSandbox::setDeniedDirsForTesting({});
        // The prompt is a local object, so the shared pointer to it has to be cleared before it
        // goes out of scope.
        CoSandboxPrompt::setInstance(nullptr);
    }

    void theViewerOpensThePicker()
    {
        PickerFiles files;
        // The viewer reaches the picker through the registered service, so without this call the
        // action below would have nothing to open.
        BatchImageStacksDialog::registerService();
        QVERIFY(ViewerServices::stackingService());
        QWidget window;
        RecordingHandler handler;
        // What the action asks the handler for; the picker must list it in the same order.
        handler.selection = {files.shot("a.jpg"), files.shot("b.jpg"), files.shot("c.jpg")};
        ViewerActions table({}, true, &window);
        table.setHandler(&handler);
        table.triggerAction(ViewerActions::FocusStacking);
        BatchImageStacksDialog *d = BatchImageStacksDialog::openDialog("focus");
        QVERIFY(d);
        QCOMPARE(pickerPaths(d), handler.selection);
        QCOMPARE(d->parentWidget(), &window);
        // The picker is a child of the window on the stack, so it is closed and its deletion
        // awaited while that window still exists.
        d->reject();
        QTRY_VERIFY(!BatchImageStacksDialog::openDialog("focus"));
    }
};

LV_TEST_CLASS(TstStackPicker)
#include "tst_stackpicker.moc"
