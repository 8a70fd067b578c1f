// The editor tab: what drops, pastes and other tabs' files do, the question about
// unsaved changes, keys, the busy overlay while a file loads, and what the user is
// told when a file gives no photo or a reduced one.
#include "EditorTabDoubles.h"

#include "CoConfig.h"
#include "CoLanguage.h"
#include "EditorBottomFrame.h"
#include "GraphicsView.h"
#include "IMGImage.h"
#include "IMGLoader.h"
#include "MimeUtils.h"

#include <QApplication>
#include <QBuffer>
#include <QGraphicsView>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QScopeGuard>
#include <QUrl>

using namespace EditorTest;

namespace {
// The caller owns the result; the tests hold it in a unique_ptr. The order of the paths is kept,
// which matters where only the first file opens.
QMimeData *filesData(const QStringList &paths)
{
    auto *data = new QMimeData;
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls << QUrl::fromLocalFile(path);
    data->setUrls(urls);
    return data;
}

// Waits for the name only. A file that cannot be read sets the name too, so true does not mean
// that there is a picture.
bool loaded(EditorArea *area, const QString &name)
{
    return LvTest::waitFor([&] { return area->imageName() == name; });
}
} // namespace

// The files are written once in initTestCase and shared by the tests, which only read them.
// Answers to dialogs are armed before the action that raises them, because a modal dialog holds up
// the caller until it is closed.
class TstEditorTab : public QObject
{
    Q_OBJECT

    QTemporaryDir mHolder;
    // Obtained from mHolder, which is a member because QTemporaryDir deletes its directory when it
    // is destroyed.
    QString mDir;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(loadTexts());
        mDir = LvTest::newTempDir(mHolder);
        // The pictures differ in size and red value, so a test can tell which one was opened.
        QVERIFY(picture(10, QSize(64, 48)).save(mDir + "/a.png"));
        QVERIFY(picture(20, QSize(32, 32)).save(mDir + "/b.png"));
        // A picture whose name ends like a curve file in capitals.
        QVERIFY(picture(30, QSize(16, 16)).save(mDir + "/tone.ACV", "PNG"));
        QVERIFY(LvTest::writeFile(mDir + "/tone.acv", QByteArray(64, '\1')));
        QVERIFY(LvTest::writeFile(mDir + "/broken.jpg", QByteArray("not a picture at all")));
        QVERIFY(LvTest::writeFile(mDir + "/notes.png", QByteArray("shopping list: bread, milk\n")));
        QVERIFY(LvTest::writeFile(mDir + "/empty.jpg", QByteArray()));
        QByteArray png;
        {
            // The block ends the buffer before the bytes it wrote into png are used.
            QBuffer buffer(&png);
            QVERIFY(buffer.open(QIODevice::WriteOnly));
            QVERIFY(picture(40, QSize(64, 64)).save(&buffer, "PNG"));
        }
        // A PNG begins with 8 bytes of signature and a header chunk of 25, together 33. Cut at 40,
        // the file still states its size but has lost its pixels.
        QVERIFY(LvTest::writeFile(mDir + "/cut.png", png.left(40)));
        // Exactly 2,000,000 pixels, twice the bound set in the test for reduced photos.
        QVERIFY(picture(50, QSize(2000, 1000)).save(mDir + "/large.png"));
    }

    void dropsOpenTheFirstFileInTheBasicMode()
    {
        ModeSlots modes({EditorTopFrame::BasicMode, EditorTopFrame::ObjectMode});
        Window w;
        std::unique_ptr<QMimeData> data(filesData({mDir + "/a.png", mDir + "/b.png"}));
        // Emitting the area's signal directly skips the drag events, so just the tab's answer to a
        // drop is tested.
        Q_EMIT w.area()->fileDropped(*data);
        QVERIFY(loaded(w.area(), "a.png"));
        QCOMPARE(w.area()->imageSize(), QSize(64, 48));
        QCOMPARE(w.area()->imagePath(), mDir);
        // mode(1) is the object mode, second in the list given to ModeSlots. It is not the current
        // one, so it gets none of the files.
        QVERIFY(w.mode(1)->addedPaths.isEmpty());
    }

    void dropsBecomeObjectsInTheObjectMode()
    {
        ModeSlots modes({EditorTopFrame::BasicMode, EditorTopFrame::ObjectMode});
        Window w;
        w.open(picture(1));
        // The double takes files only when told to, so this comes before the drop.
        w.mode(1)->takesImages = true;
        w.area()->topFrame()->setMode(EditorTopFrame::ObjectMode);
        std::unique_ptr<QMimeData> data(filesData({mDir + "/a.png", mDir + "/b.png"}));
        Q_EMIT w.area()->fileDropped(*data);
        // All the files arrive, in their order and without a wait, whereas opening takes only the
        // first.
        QCOMPARE(w.mode(1)->addedPaths, QStringList({mDir + "/a.png", mDir + "/b.png"}));
        QCOMPARE(w.area()->imageName(), QStringLiteral("photo.png"));

        // From another tab ("open") the files replace the picture instead.
        w.tab->processMimeData(*data, QStringLiteral("open"));
        QVERIFY(loaded(w.area(), "a.png"));
        // Still the two paths from the drop: the object mode is current, but "open" goes past it.
        QCOMPARE(w.mode(1)->addedPaths.size(), 2);
    }

    void curveFilesAreAppliedOnlyInTheirOwnCase()
    {
        ModeSlots modes;
        Window w;
        std::unique_ptr<QMimeData> curve(filesData({mDir + "/tone.acv"}));
        // Without a picture nothing happens.
        Q_EMIT w.area()->fileDropped(*curve);
        QVERIFY(!w.mode(0)->calls.contains("runCommand:Curve"));

        w.open(picture(1));
        Q_EMIT w.area()->fileDropped(*curve);
        // The whole map is compared, so an additional key in the command would fail too.
        QCOMPARE(w.mode(0)->lastCommand,
                 QVariantMap({{"cmd", QStringLiteral("Curve")}, {"curveFile", QString(mDir + "/tone.acv")}}));
        QCOMPARE(w.area()->imageName(), QStringLiteral("photo.png"));

        std::unique_ptr<QMimeData> capitals(filesData({mDir + "/tone.ACV"}));
        // The curve applied above is in the list, and the check below would find it again.
        w.mode(0)->calls.clear();
        Q_EMIT w.area()->fileDropped(*capitals);
        // The capitals make it a file to open, and its content then shows it to be a picture.
        QVERIFY(loaded(w.area(), "tone.ACV"));
        QVERIFY(!w.mode(0)->calls.contains("runCommand:Curve"));

        // With another file beside it, a curve file is a file to open.
        std::unique_ptr<QMimeData> two(filesData({mDir + "/a.png", mDir + "/tone.acv"}));
        Q_EMIT w.area()->fileDropped(*two);
        QVERIFY(loaded(w.area(), "a.png"));
    }

    void pathlessPicturesOpenUntitledOrBecomeObjects()
    {
        ModeSlots modes({EditorTopFrame::BasicMode, EditorTopFrame::ObjectMode});
        Layers layers;
        ViewerWidgets viewer;
        Window w;
        auto *explorer = new ExplorerDouble;
        w.tab->setExplorerWidget(explorer);
        QMimeData data;
        // Handed over as RGB32 on purpose, so that the format checked below can only come from a
        // conversion in the editor.
        MimeUtils::setMimeData(&data, picture(77, QSize(20, 10)).convertToFormat(QImage::Format_RGB32),
                               QStringLiteral("pasted.png"));
        Q_EMIT w.area()->fileDropped(data);
        // There is no file to read, so the picture is in place as soon as the signal returns.
        QCOMPARE(w.area()->imageName(), QStringLiteral("pasted.png"));
        QVERIFY(w.area()->imagePath().isEmpty());
        QCOMPARE(w.area()->qImage().format(), QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(red(w.area()->qImage()), 77);
        QVERIFY(explorer->calls.contains("setVisibilityMode:1"));
        // The information of a picture without a file is not read from disk.
        QCOMPARE(viewer.info->files.last().fileSize(), 0);
        // Text objects get no file time for it.
        QCOMPARE(layers.objects->tagMap.value("time"), QStringLiteral("invalid"));

        w.mode(1)->takesImages = true;
        w.area()->topFrame()->setMode(EditorTopFrame::ObjectMode);
        Q_EMIT w.area()->fileDropped(data);
        // The same data now goes to the object mode as an image, as there is no path to pass on.
        QCOMPARE(w.mode(1)->addedImages.size(), 1);
        // The test deletes the explorer itself, while the window still stands.
        delete explorer;
    }

    void busyTabIgnoresDrops()
    {
        ModeSlots modes;
        Window w;
        w.open(picture(1));
        // Raises the overlay with no load behind it, which is enough for the tab to count as busy.
        // It stays up until hideWaiting() below.
        w.area()->showWaiting(false, -1);
        std::unique_ptr<QMimeData> data(filesData({mDir + "/a.png"}));
        Q_EMIT w.area()->fileDropped(*data);
        // A load that wrongly started would end some time later, so the name is checked after a
        // pause.
        QTest::qWait(100);
        QCOMPARE(w.area()->imageName(), QStringLiteral("photo.png"));
        w.area()->hideWaiting();
    }

    void loadingRaisesTheOverlayUntilTheFileArrives()
    {
        ModeSlots modes;
        Window w;
        w.tab->loadImage(mDir + "/a.png");
        // loadImage() returns before the file has been read, and the overlay has to be up by then.
        QVERIFY(w.waiting->isActive());
        QVERIFY(loaded(w.area(), "a.png"));
        QVERIFY(!w.waiting->isActive());
        QVERIFY(!w.area()->graphicsView()->dropHintLabel()->isVisible());
    }

    // A file that gives no photo leaves the empty look and says why.
    void unreadableFileLeavesTheEmptyLookAndSaysWhy_data()
    {
        QTest::addColumn<QString>("file");
        // Holds the key of a text, not its wording, so the messages can be reworded without
        // touching the rows.
        QTest::addColumn<QString>("reason");
        QTest::newRow("text named .jpg") << "broken.jpg" << "msg/notanimage";
        // Same reason as the row above in spite of the other suffix: the content decides, not the
        // name.
        QTest::newRow("text named .png") << "notes.png" << "msg/notanimage";
        QTest::newRow("zero bytes") << "empty.jpg" << "msg/emptyfile";
        QTest::newRow("PNG cut after its header") << "cut.png" << "msg/damagedfile";
    }
    void unreadableFileLeavesTheEmptyLookAndSaysWhy()
    {
        QFETCH(QString, file);
        QFETCH(QString, reason);
        ModeSlots modes;
        Window w;
        // A photo is open first, so the empty look checked below has to be brought about by the
        // failed file.
        w.open(picture(1));
        QString told;
        answerBox(QMessageBox::Ok, &told);
        w.tab->loadImage(mDir + "/" + file);
        QVERIFY(loaded(w.area(), file));
        // The name can be set before the box is answered, so the message needs a wait of its own.
        QVERIFY(LvTest::waitFor([&] { return !told.isEmpty(); }));
        QCOMPARE(told, CoLanguage::value(reason));
        QVERIFY(w.area()->qImage().isNull());
        QVERIFY(!w.area()->bottomFrame()->isSourceEnabled());
        QVERIFY(w.area()->graphicsView()->dropHintLabel()->isVisible());
        // The history starts over with a single entry, so undo cannot lead back to the photo that
        // was open before.
        QCOMPARE(w.area()->historyManager()->entryCount(), 1);
        QCOMPARE(w.area()->historyManager()->undoCount(), 0);
    }

    // A photo above the editor's pixel bound opens reduced to it, with a note naming
    // both sizes and the bound.
    void photoAboveThePixelBoundOpensReduced()
    {
        IMG::Image::setPixelBound(1000000);
        // The bound is shared by all images. The guard resets it to 0 even when a failing check
        // leaves the function early, so later tests are not affected.
        auto restore = qScopeGuard([] { IMG::Image::setPixelBound(0); });
        ModeSlots modes;
        Window w;
        QString told;
        answerBox(QMessageBox::Ok, &told);
        w.tab->loadImage(mDir + "/large.png");
        QVERIFY(loaded(w.area(), "large.png"));
        QVERIFY(LvTest::waitFor([&] { return !told.isEmpty(); }));
        const QSize size = w.area()->qImage().size();
        QVERIFY(qint64(size.width()) * size.height() <= 1000000);
        // Halving the pixels scales each side by about 0.707: 2000 x 1000 becomes about 1414 x
        // 707, which is 999,698 pixels. The lower limit catches a photo reduced further than it
        // had to be.
        QVERIFY(size.width() >= 1400 && size.width() <= 1414);
        // arg() fills the lowest open placeholder, so the order counts: original width and height,
        // the bound in millions (1000000 gives 1), then the reduced width and height.
        QCOMPARE(told, CoLanguage::value("msg/readreduced")
                           .arg(2000)
                           .arg(1000)
                           .arg(1)
                           .arg(size.width())
                           .arg(size.height()));
        // At or below the bound nothing is said.
        told.clear();
        IMG::Image::setPixelBound(2000000);
        w.tab->loadImage(mDir + "/b.png");
        QVERIFY(loaded(w.area(), "b.png"));
        QTest::qWait(100);
        QVERIFY(told.isEmpty());
        QCOMPARE(w.area()->qImage().size(), QSize(32, 32));
        // Closes a modal box if one is open, so that it does not stand in the way of the next
        // test.
        if (QWidget *box = QApplication::activeModalWidget())
            box->close();
    }

    void unsavedChangesAskBeforeTheyAreDropped()
    {
        ModeSlots modes;
        Window w;
        w.open(picture(1));
        // Without changes nothing is asked.
        w.tab->closeImage();
        // No answer is armed here, as no question is expected.
        QVERIFY(w.area()->qImage().isNull());

        w.open(picture(1));
        w.mode(0)->run(5, 0);
        answerBox(QMessageBox::Cancel);
        w.tab->closeImage();
        // Cancel keeps the edited picture: 1 + 5 = 6.
        QCOMPARE(red(w.area()->qImage()), 6);

        // Armed anew, since the earlier answer was for the question on closing.
        answerBox(QMessageBox::Cancel);
        std::unique_ptr<QMimeData> data(filesData({mDir + "/a.png"}));
        Q_EMIT w.area()->fileDropped(*data);
        // If the drop went ahead in spite of Cancel, the file would arrive only after a moment.
        QTest::qWait(100);
        QCOMPARE(w.area()->imageName(), QStringLiteral("photo.png"));

        // No drops the changes and lets the closing go on.
        answerBox(QMessageBox::No);
        w.tab->closeImage();
        QVERIFY(w.area()->qImage().isNull());
        QVERIFY(w.area()->graphicsView()->dropHintLabel()->isVisible());
    }

    // A file handed over from another tab or instance asks over the tab's window,
    // whose style sheet carries the theme, never as a box of its own in the plain style.
    void handedOverFileAsksOverTheWindow()
    {
        ModeSlots modes;
        Window w;
        // A style sheet on the window is passed down to its child widgets only, so this colour on
        // the box shows that it belongs to the window.
        w.window.setStyleSheet(QStringLiteral("QMessageBox { background: rgb(30, 30, 30); }"));
        w.open(picture(1));
        w.mode(0)->run(5, 0);
        QWidget *parent = nullptr;
        QColor background;
        // Runs while the box is open. Parent and colour are copied out here, because the box may
        // be gone by the time they are compared.
        whenModal<QMessageBox>([&](QMessageBox *box) {
            parent = box->parentWidget();
            background = box->palette().color(box->backgroundRole());
            box->button(QMessageBox::Cancel)->click();
        });
        std::unique_ptr<QMimeData> data(filesData({mDir + "/a.png"}));
        w.tab->processMimeData(*data, QStringLiteral("open"));
        QCOMPARE(parent, &w.window);
        QCOMPARE(background, QColor(30, 30, 30));
        // Cancel turns the handed-over file away and the edit remains.
        QCOMPARE(red(w.area()->qImage()), 6);
    }

    void quittingBringsTheTabForwardBeforeAsking()
    {
        ModeSlots modes;
        Window w;
        w.open(picture(1));
        w.mode(0)->run(5, 0);
        QStringList requested;
        // Collects every request, so the comparison below also shows that the tab is asked for
        // only once.
        connect(w.tab, &CommWidget::tabRequested, this,
                [&](const QString &tab, const QMimeData &, const QString &) { requested << tab; });
        answerBox(QMessageBox::Cancel);
        // False stops the quitting. Further down, No gives up the changes and the answer becomes
        // true.
        QVERIFY(!w.tab->confirmQuit(&w.window));
        QCOMPARE(requested, QStringList({"editor"}));
        answerBox(QMessageBox::No);
        QVERIFY(w.tab->confirmQuit(&w.window));
    }

    void escapeLeavesOtherModesAndSpaceHoldsTheCompare()
    {
        ModeSlots modes({EditorTopFrame::BasicMode, EditorTopFrame::ObjectMode});
        Window w;
        w.open(picture(1));
        w.mode(0)->run(5, 0);

        // In the basic mode Escape is left to others.
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        // False means the key was not used, so something else may act on it.
        QVERIFY(!w.area()->processKeyEvent(&escape));
        w.area()->topFrame()->setMode(EditorTopFrame::ObjectMode);
        QTest::keyClick(w.tab, Qt::Key_Escape);
        QCOMPARE(w.area()->topFrame()->currentMode(), int(EditorTopFrame::BasicMode));

        // Space held on the tab compares with the previous state until it is released.
        QTest::keyPress(w.tab, Qt::Key_Space);
        QCOMPARE(red(shownItem(w.area())->qImage()), 1);
        auto *label = w.area()->findChild<QLabel *>("compareLabel");
        QVERIFY(label->isVisible());
        QCOMPARE(label->text(), QStringLiteral("Before"));
        QTest::keyRelease(w.tab, Qt::Key_Space);
        QCOMPARE(red(shownItem(w.area())->qImage()), 6);
        QVERIFY(!label->isVisible());
    }

    void shortcutsGoToTheCurrentMode()
    {
        ModeSlots modes;
        Window w;
        // Qt fires a widget's shortcuts only in the active window.
        w.window.activateWindow();
        QTest::keyClick(&w.window, Qt::Key_BracketRight);
        QTest::keyClick(&w.window, Qt::Key_3);
        // filter() leaves out the other calls the mode recorded. No picture is open, so the keys
        // reach the mode even in the empty editor.
        QCOMPARE(w.mode(0)->calls.filter("shortcut:"), QStringList({"shortcut:]", "shortcut:3"}));
    }

    void newPictureFromTheDialog()
    {
        ModeSlots modes;
        Window w;
        // The dialog starts from these stored values, so accepting it untouched gives a picture of
        // 120 x 90.
        CoConfig::setValue("Editor/New", QVariantMap{{"width", 120}, {"height", 90}});
        whenModal<QDialog>([](QDialog *dialog) { dialog->accept(); });
        w.tab->createImage();
        QCOMPARE(w.area()->imageSize(), QSize(120, 90));
        QCOMPARE(w.area()->imageName(), QStringLiteral("noname.png"));
        QVERIFY(w.area()->imagePath().isEmpty());

        whenModal<QDialog>([](QDialog *dialog) { dialog->reject(); });
        w.tab->createImage();
        // A rejected dialog leaves the picture from the first one in place.
        QCOMPARE(w.area()->imageSize(), QSize(120, 90));
    }

    void extensionModeRefusesDropsAndClosesOnRequest()
    {
        ModeSlots modes;
        Window w;
        w.tab->setExtensionMode(true);
        QVERIFY(!w.area()->graphicsView()->acceptDrops());
        // isHidden() is true only for a widget hidden itself, while isVisible() is also false when
        // just a parent is hidden. With no picture open the button would otherwise show.
        QVERIFY(w.area()->findChild<QWidget *>("editorHelpButton")->isHidden());
        QVERIFY(!w.area()->bottomFrame()->findChild<QWidget *>("openButton")->isVisible());
        bool closeAsked = false;
        connect(w.tab, &CommEditorTab::extensionCloseRequested, this, [&] { closeAsked = true; });
        w.tab->triggerExtensionClose();
        // The tab only asks to be closed, by a signal; whoever listens does the closing. Nothing
        // is open here, so no question comes first.
        QVERIFY(closeAsked);
    }
};

LV_TEST_CLASS(TstEditorTab)
#include "tst_editortab.moc"
