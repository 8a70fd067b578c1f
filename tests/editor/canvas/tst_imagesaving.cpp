// Saving from the editing context: the question about objects beyond the edges,
// the save shortcuts with and without the dialog, the unsaved-changes question's
// Yes, and the name and saved state afterwards.
#include "EditorTabDoubles.h"

#include "CoIconButton.h"
#include "EditorSaveDialog.h"
#include "SaveUtils.h"

#include <QDir>
#include <QMessageBox>

using namespace EditorTest;

namespace {
// Saves as path from the dialog once it shows (within timeoutMs), or cancels it
// with an empty path.
void saveAsFromDialog(const QString &path, bool *shown = nullptr, int timeoutMs = 5000)
{
    // The watch has to be armed before the call that opens the dialog, because a modal dialog
    // holds that call until it is answered. The bool behind shown is reached through a copied
    // pointer, so it must outlive the watch, up to timeoutMs.
    whenModal<EditorSaveDialog>([path, shown](EditorSaveDialog *dialog) {
        if (shown)
            *shown = true;
        if (path.isEmpty()) {
            dialog->reject();
            return;
        }
        // The answer to the path question must be in place before the click that asks for it. It
        // stays installed after the dialog has closed, until cleanup() takes it out.
        SaveUtils::setSaveDialogForTesting([path](const SaveUtils::SaveDialogRequest &) { return path; });
        dialog->saveAsButton()->click();
    }, timeoutMs);
}
} // namespace

// Each test builds its own Window over the 60 x 40 picture(1), arms the answers to the dialogs it
// expects, and only then triggers the save. The doubles in Layers record what the save asked of
// them.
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
        // The editor gets the name of the file just written and an equal picture from memory, so
        // the later direct save has a real file to write over.
        w.area()->loadImage(folder, "a.png", IMG::Image(picture(1, QSize(60, 40))));
        return true;
    }

    QString freshFolder()
    {
        // The counter is raised before use, so the folders are case1, case2 and so on. A file left
        // by an earlier test or data row can never pass for the result of the current one.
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

    // Runs after each test and each data row, so that a path set by one of them cannot answer the
    // dialog of the next.
    void cleanup() { SaveUtils::setSaveDialogForTesting(nullptr); }

    void objectsBeyondTheEdgesAsk_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<QSize>("size");
        QTest::newRow("yes grows the canvas") << int(QMessageBox::Yes) << true << QSize(80, 60);
        QTest::newRow("no cuts the objects") << int(QMessageBox::No) << true << QSize(60, 40);
        // A QImage read from a missing file is null and has the size 0 x 0, so this size stands
        // for "no file was written".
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
        // The answer is prepared before saveImage(), which shows the question while it runs. The
        // box's text lands in text and is compared afterwards.
        answerBox(QMessageBox::StandardButton(answer), &text);
        // After Cancel no save dialog is expected, so no watch is left waiting for one.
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
        // grows gets one entry per save that went through the objects; false means the picture
        // kept its size.
        QCOMPARE(layers.objects->grows, QList<bool>({false}));

        // Beyond the edges, the shortcut cuts them without asking.
        layers.objects->inRect = false;
        w.mode(0)->run(4, 0);
        const QString cut = folder + "/cut.png";
        // Only the path question is answered here. With true the shortcut is expected to ask for
        // the path without an EditorSaveDialog in between.
        SaveUtils::setSaveDialogForTesting([cut](const SaveUtils::SaveDialogRequest &) { return cut; });
        w.area()->saveImageByShortcut(true);
        // The shortcut may return before the file is written, so the test waits for it instead of
        // checking at once.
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
        // The first number is added to that of the picture: picture(1) run with 50 becomes
        // picture(51), the one looked for in the file below.
        w.mode(0)->run(50, 0);
        layers.brush->setPending(true);
        // A dialog would show at once; the watch for it ends before the next test.
        bool shown = false;
        // With an empty path an unexpected dialog is cancelled rather than left blocking the test,
        // and shown keeps the trace of it.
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
        // 400 ms is longer than the 300 ms of the watch, so a late dialog would still be noticed
        // and the watch has ended before the local variable shown goes away.
        QTest::qWait(400);
        QVERIFY(!shown);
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
        // The picture comes from memory and nothing is written, so the folder starts empty and an
        // entry found later could only come from the save.
        w.area()->loadImage(folder, name, IMG::Image(picture(1, QSize(60, 40))));
        if (changed)
            w.mode(0)->run(5, 0);
        bool shown = false;
        saveAsFromDialog(QString(), &shown);
        w.area()->saveImageByShortcut(false);
        // Checked without waiting: the dialog must have come up and been cancelled within the
        // shortcut's call itself.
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
        // A second folder, so that the test can tell whether the path moved along with the name.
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
        // Two answers are armed before closing: Yes for the question, then the dialog it leads to.
        // The empty path cancels that dialog, and then the picture must stay open.
        saveAsFromDialog(dialogSaves ? folder + "/b.png" : QString());
        w.tab->closeImage();
        // Closed only once the edit was saved.
        QCOMPARE(w.area()->qImage().isNull(), dialogSaves);
        QCOMPARE(QFile::exists(folder + "/b.png"), dialogSaves);
    }

private:
    static QStringList entriesOf(const QString &dir)
    {
        // Hidden entries are listed too, so a leftover temporary file would count as something
        // written.
        return QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }
};

LV_TEST_CLASS(TstImageSaving)
#include "tst_imagesaving.moc"
