// Saving from the editing context: the question about objects beyond the edges,
// the save shortcuts with and without the dialog, the unsaved-changes question's
// Yes, and the name and saved state afterwards.
#include "EditorTabDoubles.h"

#include "CoIconButton.h"
#include "EditorSaveDialog.h"
#include "SaveUtils.h"
#include "SharedFile.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>

using namespace EditorTest;

namespace {
// Saves as path from the dialog once it shows (within timeoutMs), or cancels it
// with an empty path.
void saveAsFromDialog(const QString &path, bool *shown = nullptr, int timeoutMs = 5000)
{
    whenModal<EditorSaveDialog>([path, shown](EditorSaveDialog *dialog) {
        if (shown)
            *shown = true;
        if (path.isEmpty()) {
            dialog->reject();
            return;
        }
        SaveUtils::setSaveDialogForTesting([path](const SaveUtils::SaveDialogRequest &) { return path; });
        dialog->saveAsButton()->click();
    }, timeoutMs);
}
} // namespace

class TstImageSaving : public QObject
{
    Q_OBJECT

    QTemporaryDir mHolder;
    QString mDir;
    int mCount = 0;

    // Writes folder/a.png and opens it in the editor of w.
    static bool openFile(Window &w, const QString &folder)
    {
        if (!picture(1, QSize(60, 40)).save(folder + "/a.png"))
            return false;
        w.area()->loadImage(folder, "a.png", IMG::Image(picture(1, QSize(60, 40))));
        return true;
    }

    QString freshFolder()
    {
        const QString dir = mDir + QString("/case%1").arg(++mCount);
        QDir().mkpath(dir);
        return dir;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(loadTexts());
        mDir = LvTest::newTempDir(mHolder);
    }

    void cleanup() { SaveUtils::setSaveDialogForTesting(nullptr); }

    void objectsBeyondTheEdgesAsk_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<QSize>("size");
        QTest::newRow("yes grows the canvas") << int(QMessageBox::Yes) << true << QSize(80, 60);
        QTest::newRow("no cuts the objects") << int(QMessageBox::No) << true << QSize(60, 40);
        QTest::newRow("cancel saves nothing") << int(QMessageBox::Cancel) << false << QSize(0, 0);
    }

    void objectsBeyondTheEdgesAsk()
    {
        QFETCH(int, answer);
        QFETCH(bool, saved);
        QFETCH(QSize, size);
        Layers layers;
        ModeSlots modes;
        Window w;
        w.open(picture(1, QSize(60, 40)));
        layers.objects->items = true;
        layers.objects->inRect = false;
        const QString path = freshFolder() + "/out.png";
        QString text;
        answerBox(QMessageBox::StandardButton(answer), &text);
        if (saved)
            saveAsFromDialog(path);
        QCOMPARE(w.area()->saveImage(), saved);
        QCOMPARE(text, QObject::tr("save/expandsize"));
        QCOMPARE(QImage(path).size(), size);
        // Pending object changes were committed first.
        QVERIFY(layers.objects->commits > 0);
    }

    void objectsInsideAndTheShortcutsAskNothing()
    {
        Layers layers;
        ModeSlots modes;
        Window w;
        const QString folder = freshFolder();
        QVERIFY(openFile(w, folder));
        w.mode(0)->run(4, 0);
        layers.objects->items = true;
        // Inside the picture: the dialog comes without a question.
        const QString inside = folder + "/inside.png";
        saveAsFromDialog(inside);
        QVERIFY(w.area()->saveImage());
        QCOMPARE(layers.objects->grows, QList<bool>({false}));

        // Beyond the edges, the shortcut cuts them without asking.
        layers.objects->inRect = false;
        w.mode(0)->run(4, 0);
        const QString cut = folder + "/cut.png";
        SaveUtils::setSaveDialogForTesting([cut](const SaveUtils::SaveDialogRequest &) { return cut; });
        w.area()->saveImageByShortcut(true);
        QVERIFY(LvTest::waitFor([&] { return QFile::exists(cut); }));
        QCOMPARE(layers.objects->grows, QList<bool>({false, false}));
        QCOMPARE(QImage(cut).size(), QSize(60, 40));
    }

    void directSaveWritesOverTheFile()
    {
        Layers layers;
        ModeSlots modes;
        Window w;
        const QString folder = freshFolder();
        QVERIFY(openFile(w, folder));
        w.mode(0)->run(50, 0);
        layers.brush->setPending(true);
        // A dialog would show at once; the watch for it ends before the next test.
        bool shown = false;
        saveAsFromDialog(QString(), &shown, 300);
        w.area()->saveImageByShortcut(false);
        QVERIFY(LvTest::waitFor([&] { return w.area()->historyManager()->isSaved(); }));
        QVERIFY(!shown);
        // The pending stroke went in before the picture was taken.
        QVERIFY(layers.brush->applies > 0);
        QCOMPARE(QImage(folder + "/a.png").pixel(0, 0), picture(51).pixel(0, 0));
        QCOMPARE(w.area()->imageName(), QStringLiteral("a.png"));
        // The dialog of the shortcut is gone once the save has finished.
        QVERIFY(LvTest::waitFor([&] { return !w.area()->findChild<EditorSaveDialog *>(); }));
        QVERIFY(!w.waiting->isVisible());
        QTest::qWait(400);
        QVERIFY(!shown);
    }

    // A photo shared with another user through its access list, with an attribute
    // of the desktop's and a group of its own, keeps all three when the editor
    // saves over it.
    void directSaveKeepsTheSharing()
    {
        Layers layers;
        ModeSlots modes;
        Window w;
        const QString folder = freshFolder();
        QVERIFY(openFile(w, folder));
        const QString path = folder + "/a.png";
        LvTest::SharedFile shared;
        LVTEST_SHARE_FILE(path, &shared);
        const QByteArray before = LvTest::readFile(path);
        w.mode(0)->run(50, 0);
        w.area()->saveImageByShortcut(false);
        QVERIFY(LvTest::waitFor([&] { return w.area()->historyManager()->isSaved(); }));
        QVERIFY(LvTest::readFile(path) != before);
        const QString lost = LvTest::lostOf(path, shared);
        QVERIFY2(lost.isEmpty(), qPrintable(lost));
        QCOMPARE(LvTest::fileMode(path), 0640);
    }

    void directSaveFallsBackToTheDialog_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("changed");
        QTest::newRow("unchanged") << "a.png" << false;
        QTest::newRow("format that is not written") << "a.psd" << true;
    }

    void directSaveFallsBackToTheDialog()
    {
        QFETCH(QString, name);
        QFETCH(bool, changed);
        ModeSlots modes;
        Window w;
        const QString folder = freshFolder();
        w.area()->loadImage(folder, name, IMG::Image(picture(1, QSize(60, 40))));
        if (changed)
            w.mode(0)->run(5, 0);
        bool shown = false;
        saveAsFromDialog(QString(), &shown);
        w.area()->saveImageByShortcut(false);
        QVERIFY(shown);
        QVERIFY(entriesOf(folder).isEmpty());
        QVERIFY(LvTest::waitFor([&] { return !w.area()->findChild<EditorSaveDialog *>(); }));
    }

    void saveAsMovesTheNameAndTheSavedMark()
    {
        ModeSlots modes;
        Window w;
        const QString folder = freshFolder();
        w.area()->loadImage(folder, "a.png", IMG::Image(picture(1, QSize(60, 40))));
        w.mode(0)->run(5, 0);
        QVERIFY(!w.area()->historyManager()->isSaved());
        const QString other = freshFolder();
        SaveUtils::setSaveDialogForTesting(
            [other](const SaveUtils::SaveDialogRequest &) { return other + "/renamed.png"; });
        w.area()->saveImageByShortcut(true);
        QVERIFY(LvTest::waitFor([&] { return w.area()->imageName() == "renamed.png"; }));
        QCOMPARE(w.area()->imagePath(), other);
        QVERIFY(w.area()->historyManager()->isSaved());
        QCOMPARE(QImage(other + "/renamed.png").pixel(0, 0), picture(6).pixel(0, 0));
    }

    void theQuestionsYesSaves_data()
    {
        QTest::addColumn<bool>("dialogSaves");
        QTest::newRow("saved") << true;
        QTest::newRow("dialog cancelled") << false;
    }

    void theQuestionsYesSaves()
    {
        QFETCH(bool, dialogSaves);
        ModeSlots modes;
        Window w;
        const QString folder = freshFolder();
        w.area()->loadImage(folder, "a.png", IMG::Image(picture(1, QSize(60, 40))));
        w.mode(0)->run(7, 0);
        answerBox(QMessageBox::Yes);
        saveAsFromDialog(dialogSaves ? folder + "/b.png" : QString());
        w.tab->closeImage();
        // Closed only once the edit was saved.
        QCOMPARE(w.area()->qImage().isNull(), dialogSaves);
        QCOMPARE(QFile::exists(folder + "/b.png"), dialogSaves);
    }

    // The save dialog's project button names its key; pressed in the editor, that
    // key asks where to put a project and leaves the photo's file alone.
    void theProjectButtonNamesTheKeyThatSavesAProject()
    {
        ModeSlots modes;
        Window w;
        const QString folder = freshFolder();
        QVERIFY(openFile(w, folder));
        w.mode(0)->run(5, 0);
        const QByteArray before = LvTest::readFile(folder + "/a.png");

        QString label;
        {
            EditorSaveDialog dialog(w.area());
            label = dialog.saveProjectButton()->text();
        }
        const int open = label.lastIndexOf('(');
        const int close = label.lastIndexOf(')');
        QVERIFY2(open > 0 && close > open, qPrintable(label));
        const QKeySequence key = QKeySequence::fromString(label.mid(open + 1, close - open - 1), QKeySequence::NativeText);
        QCOMPARE(key.count(), 1);

        QString asked;
        SaveUtils::setSaveDialogForTesting([&asked](const SaveUtils::SaveDialogRequest &request) {
            asked = request.path;
            return QString();
        });
        QApplication::setActiveWindow(&w.window);
        w.area()->setFocus();
        QTest::keyClick(w.area(), Qt::Key(key[0] & ~Qt::KeyboardModifierMask),
                        Qt::KeyboardModifiers(key[0] & Qt::KeyboardModifierMask));
        QVERIFY(LvTest::waitFor([&] { return !asked.isEmpty(); }));
        QVERIFY2(asked.endsWith(".lvqprj"), qPrintable(asked));
        QTest::qWait(200);
        QCOMPARE(LvTest::readFile(folder + "/a.png"), before);
        QVERIFY(!w.area()->historyManager()->isSaved());
    }

    // A photo opened from a damaged file holds a made-up part: the editor says so,
    // and writing it over that file (the direct save, or Save in the dialog) asks
    // first; No leaves the file as it was. Once saved over, the file is whole.
    void savingOverADamagedFileAsksFirst()
    {
        ModeSlots modes;
        Window w;
        const QString folder = freshFolder();
        const QString path = folder + "/cut.jpg";
        QImage noisy(300, 200, QImage::Format_RGB32);
        for (int y = 0; y < noisy.height(); ++y)
            for (int x = 0; x < noisy.width(); ++x)
                noisy.setPixel(x, y, qRgb((x * 7 + y * 3) % 256, (x * y) % 256, (x ^ y) % 256));
        QVERIFY(noisy.save(path, "JPEG", 90));
        const QByteArray cut = LvTest::readFile(path).left(int(QFileInfo(path).size() / 2));
        QVERIFY(LvTest::writeFile(path, cut));
        const IMG::Image opened(path);
        QVERIFY(opened.isDamaged());
        w.area()->loadImage(folder, "cut.jpg", opened);
        QVERIFY(toastShows(QObject::tr("msg/damagedphoto").arg("cut.jpg")));
        w.mode(0)->run(5, 0);

        QString text;
        answerBox(QMessageBox::No, &text);
        w.area()->saveImageByShortcut(false);
        QCOMPARE(text, QObject::tr("save/overdamaged").arg("cut.jpg"));
        QCOMPARE(LvTest::readFile(path), cut);
        QVERIFY(!w.area()->historyManager()->isSaved());

        // It cannot be undone: letters typed at it answer nothing (the box is closed
        // a second later).
        bool stayedOpen = false;
        whenModalActive<QMessageBox>([&](QMessageBox *box) { stayedOpen = typeAtQuestion(box, "yYy"); }, 1000);
        w.area()->saveImageByShortcut(false);
        QVERIFY(stayedOpen);
        QTest::qWait(500);
        QCOMPARE(LvTest::readFile(path), cut);
        QVERIFY(!w.area()->historyManager()->isSaved());

        text.clear();
        whenModal<EditorSaveDialog>([](EditorSaveDialog *dialog) {
            answerBox(QMessageBox::Yes);
            dialog->saveButton()->click();
        });
        QVERIFY(w.area()->saveImage());
        QVERIFY(!IMG::Image(path).isDamaged());
        QCOMPARE(IMG::Image(path).size(), QSize(300, 200));

        // The file is whole now: the next direct save asks nothing.
        w.mode(0)->run(6, 0);
        bool asked = false;
        whenModal<QMessageBox>([&asked](QMessageBox *box) {
            asked = true;
            box->button(QMessageBox::No)->click();
        }, 300);
        w.area()->saveImageByShortcut(false);
        QVERIFY(LvTest::waitFor([&] { return w.area()->historyManager()->isSaved(); }));
        QVERIFY(LvTest::waitFor([&] { return !w.area()->findChild<EditorSaveDialog *>(); }));
        QTest::qWait(400); // the watch for a question has ended
        QVERIFY(!asked);
    }

private:
    static QStringList entriesOf(const QString &dir)
    {
        return QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }
};

LV_TEST_CLASS(TstImageSaving)
#include "tst_imagesaving.moc"
