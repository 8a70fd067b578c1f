/*
 * Drives the GIF save dialog from opening to the files it leaves behind. Frames go into a tab or a
 * bare list model, the dialog renders them to a temporary GIF with a page around it, and the tests
 * read back the saved copy, the page text or the window geometry. The dialog is modal and blocks
 * its opener, so a test first arms a callback with whenRendered or whenShown and then opens the
 * dialog; the callback works it from inside the nested event loop. Scoped helpers answer the path
 * question, close message boxes and redirect the temporary folder, and have to exist before the
 * dialog needs them.
 */
#include "AniGifTabFixture.h"
#include "TestModal.h"

#include "AniGifSaveDialog.h"
#include "CoResource.h"
#include "CoStringUtil.h"
#include "CoWebView.h"
#include "SaveUtils.h"
#include "ShowInFinderDialog.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QWindow>

namespace {

using AniGifFixture::AniGifTab;

// Before the application object exists: the web engine shares its GL contexts and
// draws through Qt Quick's software renderer where there is no OpenGL (the
// offscreen platform).
const bool kSaveDialogEngineReady = [] {
    // Qt wants this attribute before the application object is created, so a test slot would be
    // too late. The initialiser of a namespace constant runs ahead of main.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen")
        qputenv("QT_QUICK_BACKEND", "software");
    return true;
}();

// The repeat count of the loop block, -1 without one.
int dialogLoopRepeat(const QString &path)
{
    QFile file(path);
    // An unreadable file gives -2, apart from the -1 for no loop block, so a test that expects
    // "played once" cannot pass on a file that was never written.
    if (!file.open(QIODevice::ReadOnly))
        return -2;
    const QByteArray bytes = file.readAll();
    const int at = bytes.indexOf("NETSCAPE2.0");
    if (at < 0)
        return -1;
    // The 11 characters of the name are followed by a length byte and an id byte, so the count
    // sits at offsets 13 and 14, low byte first. Bytes 2 and 0 give 2; bytes 44 and 1 give 44 +
    // 256 = 300.
    return uchar(bytes.at(at + 13)) | (uchar(bytes.at(at + 14)) << 8);
}

// Runs act once the save dialog has rendered (enabled, page loaded), or with
// null after the timeout.
void whenRendered(std::function<void(AniGifSaveDialog *)> act, int timeoutMs = 60000)
{
    whenShown(
        [] {
            // The active modal widget may be a message box or nothing yet, and the cast turns both
            // into null, which means "not there, look again". The cast below can be static because
            // this one has already checked the type.
            auto *dialog = qobject_cast<AniGifSaveDialog *>(QApplication::activeModalWidget());
            return dialog && dialog->isEnabled() && dialog->isPageLoaded() ? dialog : nullptr;
        },
        [act](QWidget *widget) { act(static_cast<AniGifSaveDialog *>(widget)); }, timeoutMs);
}

// The save-file dialog answers with the next of the given paths.
struct DialogAnswers
{
    // Answers are used up from the front. The paths the dialog proposes are kept in asked, so a
    // test can check both the proposal and how many times the question came.
    QStringList answers;
    QStringList asked;

    DialogAnswers()
    {
        // The hook captures this object, which therefore has to stay alive and in place for as
        // long as a dialog may ask. When the answers run out it returns an empty path.
        SaveUtils::setSaveDialogForTesting([this](const SaveUtils::SaveDialogRequest &request) {
            asked << request.path;
            return answers.isEmpty() ? QString() : answers.takeFirst();
        });
        // The replace question is answered with yes directly, so no box opens that a test would
        // have to close.
        SaveUtils::setReplaceQuestionForTesting([](QWidget *, const QString &, const QString &) { return true; });
        CoConfig::setValue(QString::fromLatin1(ShowInFinderDialog::kSettingKey), true);
        // With the modifiers fixed to none, a key held down on the machine that runs the test
        // cannot change the outcome.
        ShowInFinderDialog::setModifierQuery([] { return Qt::KeyboardModifiers(Qt::NoModifier); });
    }
    ~DialogAnswers()
    {
        // The hooks outlive this object unless they are taken out here; the first one would then
        // write into destroyed lists during a later test.
        SaveUtils::setSaveDialogForTesting(nullptr);
        SaveUtils::setReplaceQuestionForTesting(nullptr);
        ShowInFinderDialog::setModifierQuery(nullptr);
    }
};

// Counts the message boxes that open, closing each; their texts.
struct MessageBoxes
{
    QStringList texts;
    QTimer timer;
    MessageBoxes()
    {
        // A modal box runs its own event loop and the timer fires in it too, so code that is
        // blocked by the box goes on after about 10 ms without help from the test.
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                // The text is taken before accept, since the box may be destroyed as soon as its
                // caller continues.
                texts << box->text();
                box->accept();
            }
        });
        timer.start();
    }
};

// Sets TMPDIR for the lifetime of the object.
struct DialogTempDir
{
    // This initialiser runs before the constructor body, so it still sees the value from before
    // the change.
    QByteArray old = qgetenv("TMPDIR");
    explicit DialogTempDir(const QString &path) { qputenv("TMPDIR", QFile::encodeName(path)); }
    ~DialogTempDir()
    {
        // An unset variable reads as empty, so it is removed again instead of being set to an
        // empty string.
        if (old.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", old);
    }
};

} // namespace

// Qt Test runs the slots in the order they are declared, and a slot named with _data supplies the
// rows for its namesake. A failing QVERIFY inside a callback leaves just that callback, so results
// are carried out in local variables and checked again after the dialog has closed.
class TstSaveDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(kSaveDialogEngineReady);
        // The bundle has to be loaded before the first dialog is built; a failure here stops the
        // tests that follow.
        QVERIFY(CoResource::loadBinaryResource(CoResource::defaultBundlePath()));
    }

    void loopEntries()
    {
        AniGifSaveDialog dialog(nullptr);
        QComboBox *box = dialog.loopBox();
        const QStringList texts{QObject::tr("anigif/loopingforever"), QObject::tr("anigif/loopingonce"),
                                QObject::tr("anigif/loopingtimes").arg(2), QObject::tr("anigif/loopingtimes").arg(3),
                                QObject::tr("anigif/loopingtimes").arg(4), QObject::tr("anigif/loopingtimes").arg(5)};
        QCOMPARE(box->count(), 6);
        for (int i = 0; i < 6; ++i) {
            QCOMPARE(box->itemText(i), texts.at(i));
            // The item data equals the index: 0 is forever, 1 is once, and n from 2 to 5 is n
            // times. The other tests rely on this when they choose an entry by its index.
            QCOMPARE(box->itemData(i).toInt(), i);
        }
        QCOMPARE(box->currentIndex(), 0);
    }

    // Ctrl+S on the tab renders, shows the page and the info row, and saves with
    // the loop chosen; the name gets ".gif" unless it has it; the folder is kept.
    void saveFromTab_data()
    {
        QTest::addColumn<int>("loopIndex");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("repeat"); // of the copy; -1 no loop block
        QTest::addColumn<QString>("written");
        // The file stores how often the GIF repeats after its first run, so n times is written as
        // n - 1: entry 3 gives 2 and entry 5 gives 4. Forever is stored as 0, and once has no loop
        // block at all.
        QTest::newRow("forever") << 0 << "a.gif" << 0 << "a.gif";
        QTest::newRow("once") << 1 << "b.gif" << -1 << "b.gif";
        QTest::newRow("3 times") << 3 << "c.gif" << 2 << "c.gif";
        // A different extension is kept and ".gif" is added behind it, while ".GIF" below already
        // counts as the right one.
        QTest::newRow("5 times, png name") << 5 << "d.png" << 4 << "d.png.gif";
        QTest::newRow("no extension") << 2 << "e" << 1 << "e.gif";
        QTest::newRow("upper case extension") << 0 << "f.GIF" << 0 << "f.GIF";
    }

    void saveFromTab()
    {
        QFETCH(int, loopIndex);
        QFETCH(QString, name);
        QFETCH(int, repeat);
        QFETCH(QString, written);
        QTemporaryDir out;
        DialogAnswers answers;
        answers.answers << out.filePath(name);
        // A folder that differs from the target shows two things: the proposal starts from the
        // stored path, and the stored path changes after the save.
        CoConfig::setValue(QStringLiteral("AniGif/SavePath"), QStringLiteral("/nowhere/before"));

        AniGifTab t;
        t.activate();
        t.addFrames({1000, 1000}, QSize(320, 240));
        t.setEffect(0, AniGifListItem::Fade);
        t.setEffect(1, AniGifListItem::Fade);
        t.preview()->setGifSize(160, -1);
        // A height of -1 follows from the aspect of the frames: 320 x 240 at width 160 gives 120.
        QCOMPARE(t.preview()->gifSize(), QSize(160, 120));

        QString gifPath, htmlPath, info;
        bool rendered = false;
        whenRendered([&](AniGifSaveDialog *dialog) {
            if (!dialog)
                return;
            rendered = true;
            // The paths and labels are copied now, because the dialog is already on its way out
            // when the checks below run.
            gifPath = dialog->gifFile()->fileName();
            htmlPath = dialog->htmlFile()->fileName();
            info = dialog->sizeLabel()->text() + QLatin1Char('|') + dialog->frameCountLabel()->text() +
                   QLatin1Char('|') + dialog->byteSizeLabel()->text();
            QVERIFY(dialog->progressBar()->isHidden());
            dialog->loopBox()->setCurrentIndex(loopIndex);
            QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        });
        // The key clicks the button, which reacts after its press animation.
        QTest::keyClick(t.strip(), Qt::Key_S, Qt::ControlModifier);
        // Both conditions are needed. No modal widget is also true before the dialog has opened,
        // and rendered is already true while the callback is still clicking.
        QVERIFY(LvTest::waitFor([&] { return rendered && !QApplication::activeModalWidget(); }, 60000));
        QCOMPARE(answers.asked, QStringList{QStringLiteral("/nowhere/before/anigif.gif")});
        const QString target = out.filePath(written);
        QVERIFY2(QFileInfo::exists(target), qPrintable(target));
        QCOMPARE(dialogLoopRepeat(target), repeat);
        QCOMPARE(CoConfig::stringValue(QStringLiteral("AniGif/SavePath"), QString()), out.path());
        QImageReader reader(target);
        // Each fading row gives its own picture and 9 steps, and the last fade ends on the first
        // picture again: 10 + 10 + 1 = 21.
        QCOMPARE(reader.imageCount(), 21);
        QCOMPARE(reader.size(), QSize(160, 120));
        // The label shows the size of the temporary file and not of the copy, which has no loop
        // block when played once. The file is measured here, so this has to come before the wait
        // for its removal.
        QCOMPARE(info, QStringLiteral("160 x 120|%1: 21|%2")
                           .arg(QObject::tr("anigif/framecount"), CoStringUtil::sizeToString(QFileInfo(gifPath).size())));
        // The dialog went with deleteLater, and its temporary files with it.
        QTRY_VERIFY(!QFileInfo::exists(gifPath) && !QFileInfo::exists(htmlPath));
    }

    // The preview that played before the dialog plays again once it is closed,
    // though the window is not made active again; one the user paused stays paused.
    void thePreviewGoesOnAfterTheDialog_data()
    {
        QTest::addColumn<bool>("paused");
        QTest::newRow("playing") << false;
        QTest::newRow("paused") << true;
    }
    void thePreviewGoesOnAfterTheDialog()
    {
        QFETCH(bool, paused);
        AniGifTab t;
        t.activate();
        t.addFrames({300, 300}, QSize(80, 60));
        t.preview()->setGifSize(80, -1);
        QVERIFY(t.preview()->isPlay());
        // The pause goes through the button so that it counts as the user's own, unlike the stop
        // the dialog causes in both rows.
        if (paused)
            QTest::mouseClick(t.tab.bottomFrame()->pauseButton(), Qt::LeftButton);
        bool rendered = false;
        whenRendered([&](AniGifSaveDialog *dialog) {
            if (!dialog)
                return;
            rendered = true;
            QVERIFY(!t.preview()->isPlay());
            dialog->reject();
        });
        QTest::keyClick(t.strip(), Qt::Key_S, Qt::ControlModifier);
        QVERIFY(LvTest::waitFor([&] { return rendered && !QApplication::activeModalWidget(); }, 60000));
        // A restart may come a little after the dialog has closed. The wait lets it happen, and it
        // also gives a wrong restart in the paused row time to show.
        QTest::qWait(50);
        QCOMPARE(t.preview()->isPlay(), !paused);
    }

    // A copy that fails keeps the dialog open; the next try copies the same
    // temporary file, which still loops forever.
    void failedCopyThenRetry()
    {
        QTemporaryDir out;
        DialogAnswers answers;
        // The folder "missing" does not exist, so the first copy fails; the second path can be
        // written.
        answers.answers << out.filePath(QStringLiteral("missing/x.gif")) << out.filePath(QStringLiteral("y.gif"));
        MessageBoxes boxes;
        AniGifTab t;
        t.activate();
        t.addFrames({200, 300});
        // The start value -3 is none of the results of dialogLoopRepeat, so a callback that never
        // ran cannot look like a reading.
        int tempRepeat = -3;
        bool stillOpen = false;
        whenRendered([&](AniGifSaveDialog *dialog) {
            if (!dialog)
                return;
            dialog->loopBox()->setCurrentIndex(1);
            // This click returns once the failure message has been closed by the timer in boxes,
            // so the next lines see the dialog after the failed attempt.
            QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
            stillOpen = dialog->isVisible();
            tempRepeat = dialogLoopRepeat(dialog->gifFile()->fileName());
            // Another entry than in the first try: the result has to be 2 for three times, and a
            // temporary file altered by the "once" attempt would show up as -1 above.
            dialog->loopBox()->setCurrentIndex(3);
            QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        });
        // Unlike the key in saveFromTab, the mouse click opens the dialog directly and returns
        // after it has closed, so no wait is needed before the checks.
        QTest::mouseClick(t.bar()->saveButton(), Qt::LeftButton);
        QCOMPARE(boxes.texts, QStringList{QObject::tr("msg/failedtosave")});
        QVERIFY(stillOpen);
        QCOMPARE(tempRepeat, 0);
        QVERIFY(!QFileInfo::exists(out.filePath(QStringLiteral("missing/x.gif"))));
        QCOMPARE(dialogLoopRepeat(out.filePath(QStringLiteral("y.gif"))), 2);
    }

    // Escape and the close button do nothing while rendering and close afterwards.
    void closingWhileRendering()
    {
        AniGifTab t;
        t.activate();
        // Twelve large fading frames make the rendering slow enough to be caught: 12 x 10 pictures
        // and the closing one are 121 frames of 1200 x 900.
        t.addFrames(QVector<int>(12, 100).toList(), QSize(1200, 900));
        for (int row = 0; row < 12; ++row)
            t.setEffect(row, AniGifListItem::Fade);
        t.preview()->setGifSize(1200, 900);
        bool sawRendering = false;
        bool openAfterKeys = false;
        bool finished = false;
        // whenShown is used here because whenRendered would wait until the dialog is enabled, and
        // the time before that is what this test needs.
        whenShown([] { return qobject_cast<AniGifSaveDialog *>(QApplication::activeModalWidget()); },
                  [&](QWidget *widget) {
                      auto *dialog = static_cast<AniGifSaveDialog *>(widget);
                      if (!dialog)
                          return;
                      sawRendering = !dialog->isEnabled();
                      QTest::keyClick(dialog, Qt::Key_Escape);
                      dialog->reject();
                      // close returns false when the close event is refused, which covers the
                      // title bar button; the two lines above cover the key and a direct call.
                      QVERIFY(!dialog->close());
                      openAfterKeys = dialog->isVisible();
                      // The wait runs the event loop inside the callback, so the end of the
                      // rendering can still reach the dialog.
                      QTRY_VERIFY_WITH_TIMEOUT(dialog->isEnabled(), 120000);
                      finished = true;
                      QTest::keyClick(dialog, Qt::Key_Escape);
                  },
                  10000);
        QTest::keyClick(t.strip(), Qt::Key_S, Qt::ControlModifier);
        QVERIFY(LvTest::waitFor([&] { return finished && !QApplication::activeModalWidget(); }, 120000));
        // On a fast machine the dialog may already be enabled at the first look. The keys then
        // closed it legitimately and the test has nothing to say.
        if (!sawRendering)
            QSKIP("the rendering ended before the dialog could be reached");
        QVERIFY(openAfterKeys);
        QVERIFY(!qobject_cast<AniGifSaveDialog *>(QApplication::activeModalWidget()));
    }

    // A rendering error shows one message and closes.
    void errors()
    {
        AniGifListModel model;
        model.loadImages({qMakePair(AniGifFixture::solid(QSize(20, 20), Qt::red), QStringLiteral("a.png"))}, -1,
                         nullptr, nullptr);
        {
            MessageBoxes boxes;
            AniGifSaveDialog dialog(nullptr);
            // GIF stores width and height in 16 bits, so 65535 is the largest side and 70000
            // cannot be written. The result 0 is that of a rejected dialog.
            QCOMPARE(dialog.exec(&model, QSize(70000, 20), QVariantMap()), 0);
            QCOMPARE(boxes.texts, QStringList{QObject::tr("msg/failedtosave")});
            QVERIFY(dialog.isHidden());
        }
    }

    // The page takes the GIF's URL escaped, so a folder name with quotes and
    // angle brackets cannot change it.
    void pageEscaping()
    {
        QTemporaryDir base;
        const QString folder = base.filePath(QStringLiteral("a\"b<c>'d&e f"));
        QVERIFY(QDir().mkpath(folder));
        // Declared after base and before the dialog: the temporary files land in the odd folder,
        // and on the way out the dialog goes first, then the variable is restored, then the folder
        // is removed.
        DialogTempDir temp(folder);
        AniGifListModel model;
        model.loadImages({qMakePair(AniGifFixture::solid(QSize(30, 20), Qt::blue), QStringLiteral("a.png"))}, -1,
                         nullptr, nullptr);
        AniGifSaveDialog dialog(nullptr);
        QString page, gif;
        whenRendered([&](AniGifSaveDialog *d) {
            if (!d)
                return;
            page = d->pageText();
            gif = d->gifFile()->fileName();
            d->reject();
        });
        dialog.exec(&model, QSize(30, 20), QVariantMap());
        QVERIFY(gif.startsWith(folder));
        // Quotes, brackets and blanks percent-encoded, then "&" escaped for HTML.
        const QString url = QStringLiteral("file://") + base.path() + QStringLiteral("/a%22b%3Cc%3E'd&amp;e%20f/") +
                            QFileInfo(gif).fileName();
        QVERIFY2(page.contains(QStringLiteral("src=\"%1\"").arg(url)), qPrintable(page));
        QVERIFY(page.contains(QStringLiteral("width=\"30\"")));
        QVERIFY(page.contains(QStringLiteral("height=\"20\"")));
        QVERIFY(!page.contains(QStringLiteral("b<c>")));
        // A name that broke out of the attribute could add elements; a single image tag shows that
        // it did not.
        QCOMPARE(page.count(QStringLiteral("<img")), 1);
        // The dialog is closed but still in scope, so its temporary page can still be read and
        // compared with the text it reported.
        QFile html(dialog.htmlFile()->fileName());
        QVERIFY(html.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(html.readAll()), page);
    }

    // A large GIF on a smaller screen: the dialog fits the available area with the
    // wanted aspect and stays on it.
    void fitsTheScreen()
    {
        AniGifListModel model;
        model.loadImages({qMakePair(AniGifFixture::solid(QSize(400, 300), Qt::green), QStringLiteral("a.png"))}, -1,
                         nullptr, nullptr);
        AniGifSaveDialog dialog(nullptr);
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        // The GIF has to exceed the screen in both directions, or the dialog would not need to
        // shrink and the checks below would mean nothing.
        QVERIFY(available.width() < 4000 && available.height() < 3000);
        QRect geometry;
        QSize view;
        whenShown([&] { return QApplication::activeModalWidget() == &dialog ? &dialog : nullptr; },
                  [&](QWidget *widget) {
                      if (!widget)
                          return;
                      geometry = dialog.frameGeometry();
                      view = dialog.pageArea()->size();
                      // A dialog that is still rendering ignores reject, so exec would not return
                      // if this did not wait until it is enabled.
                      QTRY_VERIFY_WITH_TIMEOUT(dialog.isEnabled(), 60000);
                      dialog.reject();
                  },
                  10000);
        dialog.exec(&model, QSize(4000, 3000), QVariantMap());
        QVERIFY(available.contains(geometry));
        // What the frame and the other widgets take up around the page. With 20 x 100 of it, the
        // wanted aspect is 4036 / 3100, about 1.30; the tolerance of 0.02 allows for whole pixels.
        const QSize chrome = geometry.size() - view;
        const double wanted = double(4000 + chrome.width() + 16) / double(3000 + chrome.height());
        QVERIFY2(qAbs(double(geometry.width()) / geometry.height() - wanted) < 0.02,
                 qPrintable(QStringLiteral("%1 x %2").arg(geometry.width()).arg(geometry.height())));
        // Aspect and containment would also hold for a tiny dialog, so one side has to reach the
        // available area to within 2 pixels.
        QVERIFY(geometry.width() >= available.width() - 2 || geometry.height() >= available.height() - 2);
    }

    // The dialog of a window on the smaller, second screen fits that screen, not the
    // primary one.
    void fitsTheScreenOfItsWindow()
    {
        QScreen *primary = QGuiApplication::primaryScreen();
        QScreen *other = nullptr;
        for (QScreen *screen : QGuiApplication::screens())
            if (screen != primary)
                other = screen;
        if (!other)
            QSKIP("needs a second screen (the two-screen Xvfb run of this test)");
        const QRect available = other->availableGeometry();
        // If the second screen were not narrower, a dialog sized for the primary screen might fit
        // it as well.
        QVERIFY(available.width() < primary->availableGeometry().width());
        QWidget owner;
        // windowHandle is null until the native window exists, so it is created before the screen
        // is set.
        owner.createWinId();
        owner.windowHandle()->setScreen(other);
        // Screen geometries share one desktop coordinate system, so the offset starts from the
        // corner of the second screen and not from 0, 0.
        owner.setGeometry(QRect(available.topLeft() + QPoint(40, 40), QSize(300, 200)));
        owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));
        // Checked before the dialog is built, so that a window left on the wrong screen is not
        // mistaken for a wrong dialog size.
        QCOMPARE(owner.screen(), other);
        AniGifListModel model;
        model.loadImages({qMakePair(AniGifFixture::solid(QSize(400, 300), Qt::green), QStringLiteral("a.png"))}, -1,
                         nullptr, nullptr);
        AniGifSaveDialog dialog(&owner);
        QRect geometry;
        whenShown([&] { return QApplication::activeModalWidget() == &dialog ? &dialog : nullptr; },
                  [&](QWidget *widget) {
                      if (!widget)
                          return;
                      geometry = dialog.frameGeometry();
                      QTRY_VERIFY_WITH_TIMEOUT(dialog.isEnabled(), 60000);
                      dialog.reject();
                  },
                  10000);
        dialog.exec(&model, QSize(4000, 3000), QVariantMap());
        QVERIFY2(available.contains(geometry), qPrintable(QStringLiteral("%1, %2 %3 x %4")
                                                              .arg(geometry.x())
                                                              .arg(geometry.y())
                                                              .arg(geometry.width())
                                                              .arg(geometry.height())));
        QVERIFY(geometry.width() >= available.width() - 2 || geometry.height() >= available.height() - 2);
    }
};

LV_TEST_CLASS(TstSaveDialog)
#include "tst_savedialog.moc"
