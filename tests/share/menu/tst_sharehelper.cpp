// The share, copy, paste and preview items of an editing screen: their texts, keys
// and enabling, each command run against a recording screen, and the items the
// registered helper gives the editor tab's more menu.
#include "LvTest.h"
#include "ShareTestTexts.h"

#include "BatchBottomFrame.h"
#include "BatchWidget.h"
#include "CombineBottomFrame.h"
#include "CombineWidget.h"
#include "CoSys.h"
#include "CoToast.h"
#include "CoWaitingWidget.h"
#include "EditorArea.h"
#include "EditorBottomFrame.h"
#include "EditorWidget.h"
#include "FullScreenPreviewWidget.h"
#include "GraphicsImageItem.h"
#include "ShareAction.h"
#include "ShareHelper.h"
#include "ShareMenuRegistry.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <memory>

namespace {

// The type under which the copy command is expected to put the picture's name, beside the image
// itself.
const char *const kFileNameType = "application/x-lumivandra-filename";

// Plays the editing screen for the helper. The image is null until a test sets one, which stands
// for a screen with nothing to share, copy or preview.
struct RecordingScreen : ShareAction
{
    IMG::Image image;
    QString name;
    int pastes = 0;
    QStringList pastedFormats;
    QByteArray pastedData;

    // The picture is the return value; its name goes back through the parameter.
    IMG::Image shareCurrentImage(QString &n) override
    {
        n = name;
        return image;
    }
    // Copies the formats and the test's own data during the call, so that the checks afterwards do
    // not depend on the clipboard's object.
    void sharePasteImage(const QMimeData &data) override
    {
        ++pastes;
        pastedFormats = data.formats();
        pastedData = data.data(QStringLiteral("application/x-share-test"));
    }
};

// A window with a bottom bar that owns the helper, and a canvas widget that takes
// the items' shortcuts.
struct HelperWindow
{
    // Declared first and therefore destroyed last: the canvas, the bar and the helper go with the
    // window, after menu and screen.
    QWidget window;
    QWidget *bar;
    QWidget *canvas;
    QMenu menu;
    RecordingScreen screen;
    ShareHelper *helper;

    HelperWindow()
    {
        window.resize(400, 300);
        auto *layout = new QVBoxLayout(&window);
        canvas = new QWidget(&window);
        canvas->setFocusPolicy(Qt::StrongFocus);
        bar = new QWidget(&window);
        layout->addWidget(canvas, 1);
        layout->addWidget(bar);
        helper = new ShareHelper(&screen, bar);
        // Toasts are placed by the canvas, and dialogs get the window as parent, which is why the
        // tests look for the preview and the share menu among the window's children.
        helper->setToastReferenceWidget(canvas);
        helper->setDialogParentWidget(&window);
    }
    // Shortcuts reach an item only in the active window, so a test that sends keys calls this
    // first. False means that the window did not become active in time.
    bool showActive()
    {
        window.show();
        QApplication::setActiveWindow(&window);
        canvas->setFocus();
        return QTest::qWaitForWindowActive(&window);
    }
};

// Colours differ from pixel to pixel, so a shifted or mirrored copy is noticed: pixel (10, 20) has
// red 40 and green 100. At 64 by 48 the highest values are 63 * 4 = 252 and 47 * 5 = 235, within a
// byte; a much larger picture would wrap round.
QImage testPicture(const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgba(x * 4, y * 5, 120, 255));
    return image;
}

// Looks through the top-level widgets of the whole program, so a toast still showing from an
// earlier test is found as well. Null when none is visible.
CoToastWidget *visibleToast()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        auto *toast = qobject_cast<CoToastWidget *>(w);
        if (toast && toast->isVisible())
            return toast;
    }
    return nullptr;
}

// Finds a preview that is already there and opens none; null until the helper has made one.
FullScreenPreviewWidget *openPreview(QWidget *window)
{
    return window->findChild<FullScreenPreviewWidget *>();
}

// The tests up to shareOpensTheDesktopMenu() drive a ShareHelper of their own in a HelperWindow.
// The last ones build the real editor, batch and combine tabs and look at the items these get from
// the registered factory.
class TstShareHelper : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The tests compare with English texts, so these have to be loaded before any item is
        // made.
        QVERIFY(ShareTest::loadShareTexts());
        // Shared pictures go into a runtime folder of the test's own.
        QVERIFY(mRuntime.isValid());
        // The XDG rules want the runtime folder open to its owner alone.
        QFile::setPermissions(mRuntime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Holds for the whole process, so it is set here, before any test shares a picture.
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(mRuntime.path()));
    }
    // Runs after each test and each data row, failed ones too. The factory and the share handler
    // are global, and without this reset a registration would reach later tests;
    // noFactoryNoItems() needs the factory gone.
    void cleanup()
    {
        ShareMenuRegistry::setFactory(nullptr);
        CoSys::setShareHandler({});
    }

    void addedItems_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("keys");
        // True when the item is also added to the canvas, so that its keys work while the menu is
        // closed. Share has no keys and stays in the menu alone.
        QTest::addColumn<bool>("onWidget");
        QTest::newRow("share") << "share" << "Share" << "share" << QStringList() << false;
        QTest::newRow("copy") << "copy" << "Copy to Clipboard" << "copy" << QStringList{"Ctrl+C"} << true;
        QTest::newRow("paste") << "paste" << "Paste" << "paste" << QStringList{"Ctrl+V"} << true;
        // Same command as paste, but with its own text and a second key.
        QTest::newRow("open from clipboard")
            << "open" << "Open from Clipboard" << "paste" << QStringList{"Ctrl+V", "Ctrl+Shift+V"} << true;
        QTest::newRow("preview") << "preview" << "Full Screen Preview" << "fullscreenpreview"
                                 << QStringList{"Ctrl+Shift+F"} << true;
    }

    void addedItems()
    {
        QFETCH(QString, operation);
        QFETCH(QString, text);
        QFETCH(QString, command);
        QFETCH(QStringList, keys);
        QFETCH(bool, onWidget);
        HelperWindow w;
        if (operation == "share")
            w.helper->addShareMenu(&w.menu, w.canvas);
        else if (operation == "copy")
            w.helper->addCopyMenu(&w.menu, w.canvas);
        else if (operation == "paste")
            w.helper->addPasteMenu(&w.menu, w.canvas);
        else if (operation == "open")
            w.helper->addOpenFromClipboardMenu(&w.menu, w.canvas);
        else
            w.helper->addFullScreenPreviewMenu(&w.menu, w.canvas);
        // Each add call makes a single item, with no separator beside it.
        QCOMPARE(w.menu.actions().size(), 1);
        QAction *item = w.menu.actions().first();
        QCOMPARE(item->text(), text);
        QCOMPARE(item->property("_shareCommand").toString(), command);
        QStringList shown;
        // The portable form spells keys the same on every platform and in every language. The
        // comparison covers their order too.
        for (const QKeySequence &key : item->shortcuts())
            shown << key.toString(QKeySequence::PortableText);
        QCOMPARE(shown, keys);
        QCOMPARE(w.canvas->actions().contains(item), onWidget);
        QVERIFY(item->isEnabled());
    }

    void copyWithoutImageLeavesClipboard()
    {
        HelperWindow w;
        w.helper->addCopyMenu(&w.menu, w.canvas);
        QVERIFY(w.showActive());
        // A known text in the clipboard shows both kinds of damage: an overwritten clipboard and
        // an emptied one.
        QApplication::clipboard()->setText(QStringLiteral("kept"));
        QTest::keyClick(w.canvas, Qt::Key_C, Qt::ControlModifier);
        // A toast may come with a delay, so its absence means something only after a wait.
        QTest::qWait(800);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("kept"));
        QVERIFY(!QApplication::clipboard()->mimeData()->hasImage());
        QVERIFY(!visibleToast());
    }

    void copyPutsImageAndName()
    {
        HelperWindow w;
        w.helper->addCopyMenu(&w.menu, w.canvas);
        const QImage picture = testPicture(QSize(64, 48));
        w.screen.image = IMG::Image(picture);
        w.screen.name = QStringLiteral("a.jpg");
        QVERIFY(w.showActive());
        QTest::keyClick(w.canvas, Qt::Key_C, Qt::ControlModifier);
        // The object belongs to the clipboard and is not deleted here.
        const QMimeData *data = QApplication::clipboard()->mimeData();
        QVERIFY(data->hasImage());
        const QImage copied = qvariant_cast<QImage>(data->imageData());
        QCOMPARE(copied.size(), QSize(64, 48));
        // The clipboard may hand the image back in another pixel format, so both sides are
        // compared as ARGB32.
        QCOMPARE(copied.convertToFormat(QImage::Format_ARGB32).pixel(10, 20), picture.pixel(10, 20));
        QCOMPARE(data->data(kFileNameType), QByteArray("a.jpg"));
        // The clipboard is filled as soon as the key is handled, but the toast is given up to 3
        // seconds to show.
        QVERIFY(LvTest::waitFor([] { return visibleToast() != nullptr; }, 3000));
        QCOMPARE(visibleToast()->currentText(), QStringLiteral("Copied to the clipboard"));
    }

    void pasteKeysHandOverClipboard_data()
    {
        QTest::addColumn<bool>("openFromClipboard");
        // Kept as int for the table and turned back into Qt::KeyboardModifiers when the key is
        // sent.
        QTest::addColumn<int>("modifiers");
        QTest::newRow("paste, Ctrl+V") << false << int(Qt::ControlModifier);
        QTest::newRow("open, Ctrl+V") << true << int(Qt::ControlModifier);
        QTest::newRow("open, Ctrl+Shift+V") << true << int(Qt::ControlModifier | Qt::ShiftModifier);
    }

    void pasteKeysHandOverClipboard()
    {
        QFETCH(bool, openFromClipboard);
        QFETCH(int, modifiers);
        HelperWindow w;
        if (openFromClipboard)
            w.helper->addOpenFromClipboardMenu(&w.menu, w.canvas);
        else
            w.helper->addPasteMenu(&w.menu, w.canvas);
        // The clipboard takes ownership in setMimeData(), so the test must not delete this.
        auto *data = new QMimeData;
        data->setData(QStringLiteral("application/x-share-test"), QByteArray("pasted"));
        QApplication::clipboard()->setMimeData(data);
        QVERIFY(w.showActive());
        QTest::keyClick(w.canvas, Qt::Key_V, Qt::KeyboardModifiers(modifiers));
        // Exactly one: with two keys on the item, a press must still paste once.
        QCOMPARE(w.screen.pastes, 1);
        QVERIFY(w.screen.pastedFormats.contains(QStringLiteral("application/x-share-test")));
        QCOMPARE(w.screen.pastedData, QByteArray("pasted"));
    }

    // Pasting by code goes through the paste item: without one the call does nothing. The count of
    // 1 at the end also shows that the first call was not kept for later.
    void triggerPasteNeedsPasteItem()
    {
        HelperWindow w;
        w.helper->addCopyMenu(&w.menu, w.canvas);
        w.helper->triggerPaste();
        QCOMPARE(w.screen.pastes, 0);
        w.helper->addPasteMenu(&w.menu, w.canvas);
        w.helper->triggerPaste();
        QCOMPARE(w.screen.pastes, 1);
    }

    void previewOpensAfterMenuCloses()
    {
        HelperWindow w;
        w.helper->addFullScreenPreviewMenu(&w.menu, w.canvas);
        const QImage picture = testPicture(QSize(64, 48));
        w.screen.image = IMG::Image(picture);
        QVERIFY(w.showActive());
        QElapsedTimer clock;
        // Started before the key is sent, so the time covers the whole delay.
        clock.start();
        QTest::keyClick(w.canvas, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
        // The key press must not open the preview at once; it comes later, from the event loop.
        QVERIFY(!openPreview(&w.window));
        QVERIFY(LvTest::waitFor([&] { return openPreview(&w.window) != nullptr; }, 2000));
        const qint64 elapsed = clock.elapsed();
        // The lower bound proves the delay that lets a menu close first, the upper one that the
        // user is not kept waiting. An elapsed time of 250 passes, 50 and 500 do not.
        QVERIFY2(elapsed >= 100 && elapsed <= 400, qPrintable(QString::number(elapsed)));
        // Turns null when the preview is destroyed, which the last check waits for; a plain
        // pointer would be left dangling.
        QPointer<FullScreenPreviewWidget> preview = openPreview(&w.window);
        QVERIFY(preview->isVisible());
        QCOMPARE(preview->imageItem()->image().convertToFormat(QImage::Format_ARGB32), picture);
        // It deletes itself when closed.
        preview->close();
        QTRY_VERIFY_WITH_TIMEOUT(preview.isNull(), 2000);
    }

    void previewWithoutImageShowsNothing()
    {
        HelperWindow w;
        w.helper->addFullScreenPreviewMenu(&w.menu, w.canvas);
        QVERIFY(w.showActive());
        w.helper->fullScreenPreviewAction()->trigger();
        // The preview opens with a delay, so a check straight after the trigger would pass even
        // with one on its way.
        QTest::qWait(300);
        QVERIFY(!openPreview(&w.window));
    }

    // Source covers share, copy and preview, which need a picture; target covers paste. The steps
    // switch one while the other is off, to show that neither setting disturbs the other.
    void enablingOfSourceAndTarget()
    {
        HelperWindow w;
        w.helper->addFullScreenPreviewMenu(&w.menu, w.canvas);
        w.helper->addCopyMenu(&w.menu, w.canvas);
        w.helper->addPasteMenu(&w.menu, w.canvas);
        w.helper->addShareMenu(&w.menu, w.canvas);
        w.helper->setSourceEnabled(false);
        QVERIFY(!w.helper->shareAction()->isEnabled());
        QVERIFY(!w.helper->copyAction()->isEnabled());
        QVERIFY(!w.helper->fullScreenPreviewAction()->isEnabled());
        QVERIFY(w.helper->pasteAction()->isEnabled());
        w.helper->setTargetEnabled(false);
        QVERIFY(!w.helper->pasteAction()->isEnabled());
        w.helper->setSourceEnabled(true);
        QVERIFY(w.helper->shareAction()->isEnabled());
        QVERIFY(w.helper->copyAction()->isEnabled());
        QVERIFY(w.helper->fullScreenPreviewAction()->isEnabled());
        // Paste was switched off as target, and enabling the source must not bring it back.
        QVERIFY(!w.helper->pasteAction()->isEnabled());
        w.helper->setTargetEnabled(true);
        QVERIFY(w.helper->pasteAction()->isEnabled());
        QVERIFY(w.helper->shareAction()->isEnabled());
    }

    void shareOpensTheDesktopMenu()
    {
        // Registers the desktop's share menu, which isShareAvailable() then reports.
        ShareHelper::registerModule();
        QVERIFY(ShareHelper::isShareAvailable());
        HelperWindow w;
        w.helper->addShareMenu(&w.menu, w.canvas);
        QVERIFY(w.showActive());
        // Nothing to share: no menu.
        w.helper->shareAction()->trigger();
        // Checked before a picture is set. Were a menu left over from this call, the findChild()
        // below could find the wrong one.
        QVERIFY(!w.window.findChild<QMenu *>(QStringLiteral("shareMenu")));
        w.screen.image = IMG::Image(testPicture(QSize(32, 16)));
        w.helper->shareAction()->trigger();
        auto *menu = w.window.findChild<QMenu *>(QStringLiteral("shareMenu"));
        QVERIFY(menu);
        // The menu exists as soon as the trigger returns, but may take a moment to be shown.
        QVERIFY(LvTest::waitFor([menu] { return menu->isVisible(); }, 2000));
        // Found by object name, so the check does not depend on the entry's text.
        QVERIFY(menu->findChild<QAction *>(QStringLiteral("showInFileManagerAction")));
        menu->close();
    }

    void editorMoreMenuOrder()
    {
        // Has to come before the tab is built: without a registered factory the bottom frame has
        // no share helper, as noFactoryNoItems() shows.
        ShareHelper::registerModule();
        QWidget window;
        window.resize(1000, 700);
        auto *layout = new QVBoxLayout(&window);
        auto *tab = new EditorWidget(&window);
        tab->setWaitingWidget(new CoWaitingWidget(&window));
        layout->addWidget(tab);
        auto *more = tab->editorArea()->bottomFrame()->findChild<QMenu *>(QStringLiteral("moreMenu"));
        QVERIFY(more);
        QStringList commands;
        for (QAction *item : more->actions()) {
            // The menu's other entries have no such property and give an empty string, so the list
            // holds the share items alone, in menu order.
            const QString command = item->property("_shareCommand").toString();
            if (!command.isEmpty())
                commands << command;
        }
        QCOMPARE(commands, QStringList({"fullscreenpreview", "copy", "paste", "share"}));
        QVERIFY(tab->editorArea()->bottomFrame()->shareHelper());
    }

    void batchAndCombineMenus_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::newRow("batch editor") << "batch";
        QTest::newRow("combine") << "combine";
    }

    // These two screens put paste first, as Open from Clipboard, where the editor has it after
    // copy.
    void batchAndCombineMenus()
    {
        QFETCH(QString, screen);
        ShareHelper::registerModule();
        // Owns the tab whichever type it has; the typed pointers in the branches are needed for
        // bottomFrame().
        std::unique_ptr<QWidget> tab;
        QMenu *more = nullptr;
        if (screen == "batch") {
            auto *batch = new BatchWidget;
            tab.reset(batch);
            more = batch->bottomFrame()->findChild<QMenu *>(QStringLiteral("moreMenu"));
        } else {
            auto *combine = new CombineWidget;
            tab.reset(combine);
            more = combine->bottomFrame()->findChild<QMenu *>(QStringLiteral("moreMenu"));
        }
        QVERIFY(more);
        QStringList commands;
        QAction *paste = nullptr;
        for (QAction *item : more->actions()) {
            const QString command = item->property("_shareCommand").toString();
            if (!command.isEmpty())
                commands << command;
            if (command == "paste")
                paste = item;
        }
        // Also guards the lines below: a failed comparison leaves the test, and a list with paste
        // in it means that the pointer was set.
        QCOMPARE(commands, QStringList({"paste", "fullscreenpreview", "copy", "share"}));
        QCOMPARE(paste->text(), QStringLiteral("Open from Clipboard"));
        // The two keys are Ctrl+V and Ctrl+Shift+V in the table of addedItems().
        QCOMPARE(paste->shortcuts().size(), 2);
        // The item sits on the tab itself, so its keys work with the menu closed.
        QVERIFY(tab->actions().contains(paste));
    }

    // Does not call registerModule(), and cleanup() has removed the factory of earlier tests. The
    // editor has to work without the share items: no helper, and a more menu with its other
    // entries alone.
    void noFactoryNoItems()
    {
        QWidget window;
        auto *tab = new EditorWidget(&window);
        tab->setWaitingWidget(new CoWaitingWidget(&window));
        QVERIFY(!tab->editorArea()->bottomFrame()->shareHelper());
        auto *more = tab->editorArea()->bottomFrame()->findChild<QMenu *>(QStringLiteral("moreMenu"));
        for (QAction *item : more->actions())
            QVERIFY(item->property("_shareCommand").toString().isEmpty());
    }

private:
    // Lives as long as the test object, since the environment points to it for the whole run; the
    // folder is removed with it.
    QTemporaryDir mRuntime;
};

} // namespace

LV_TEST_CLASS(TstShareHelper)
#include "tst_sharehelper.moc"
