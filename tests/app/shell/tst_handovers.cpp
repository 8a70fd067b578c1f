// Files handed over by second starts of the program while the editor of the first
// asks whether to save the edited photo it holds: they wait for the answer, then
// open one after another in the order they came (in the viewer too, each shown in
// turn), each question is about the photo in front and names it, and a Yes saves
// that photo.
#include "LvTest.h"

#include "AppInstance.h"
#include "CoConfig.h"
#include "CoIconButton.h"
#include "CoToast.h"
#include "CommTabRegistry.h"
#include "EditorArea.h"
#include "EditorBasicMode.h"
#include "EditorSaveDialog.h"
#include "EditorWidget.h"
#include "IMGLoader.h"
#include "LoupeView.h"
#include "MainApplicationPrivate.h"
#include "MainWindow.h"
#include "MimeUtils.h"
#include "TestModal.h"
#include "TestTabs.h"
#include "ViewerModule.h"
#include "ViewerWidget.h"

#include <QMessageBox>
#include <QMimeData>
#include <QProcess>

namespace {
// A photo-like JPEG: a sky over a hill, its shade told by tone.
bool writePhoto(const QString &path, const QSize &size, int tone)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            row[x] = y > size.height() * 2 / 3 ? qRgb(40, 90 + tone, 50) : qRgb(60 + y * 120 / size.height(), 120, 200);
    }
    return image.save(path, "JPEG", 90);
}

// A second start of the program with one file, as the desktop makes it; true once
// it has handed the file over and ended.
bool secondStart(QProcess &process, const QString &path, const QStringList &more = {},
                 const QString &workingDir = QString())
{
    process.setProgram(LvTest::binaryDir() + QStringLiteral("/bin/lumivandrax"));
    process.setArguments(QStringList{path} + more);
    if (!workingDir.isEmpty())
        process.setWorkingDirectory(workingDir);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    process.start();
    return process.waitForStarted(10000);
}

bool ended(QProcess &process)
{
    if (!LvTest::waitFor([&] { return process.state() == QProcess::NotRunning; }, 60000)) {
        process.kill();
        process.waitForFinished();
        return false;
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

int visibleBoxes()
{
    int count = 0;
    for (QWidget *widget : QApplication::topLevelWidgets())
        count += qobject_cast<QMessageBox *>(widget) && widget->isVisible() ? 1 : 0;
    return count;
}

} // namespace

// The program as a user has it: the main window, the instance its second starts
// hand their files to (each opened as the program opens it), and the editor with
// one photo opened from outside and edited by a curve file dropped on it.
struct EditedProgram
{
    MainApplicationPrivate d;
    AppInstance instance;
    MainWindow *window = nullptr;
    EditorWidget *editor = nullptr;
    EditorArea *area = nullptr;

    bool start(const QString &photo, const QString &curveFile)
    {
        d.onInit();
        window = d.mainWindow();
        if (!window || !QTest::qWaitForWindowExposed(window))
            return false;
        instance.setHandler([this](const QStringList &paths) {
            for (const QString &path : paths)
                d.openFile(path);
        });
        instance.setMissingHandler([this](const QStringList &paths) { d.reportMissing(paths); });
        if (instance.start(AppInstance::defaultFolder(), {}) != AppInstance::Start::Primary)
            return false;
        d.openFile(photo);
        editor = qobject_cast<EditorWidget *>(window->tabs().value(QStringLiteral("editor")));
        if (!editor)
            return false;
        area = editor->editorArea();
        const QString name = QFileInfo(photo).fileName();
        if (!LvTest::waitFor([&] { return area->imageName() == name && !editor->isWaiting(); }, 30000))
            return false;
        QMimeData curve;
        MimeUtils::setMimeData(&curve, curveFile);
        editor->processMimeData(curve, QString());
        return LvTest::waitFor([&] { return area->prepareClose(); }, 30000);
    }
};

// What one question showed while it was open.
struct HandoverQuestion
{
    QString photo;     // the name it gave
    int boxes = 0;     // message boxes on screen, itself included
    QString tab;       // the tab in front
    QStringList waiting;
};

class TstHandovers : public QObject
{
    Q_OBJECT

    QTemporaryDir mHolder;
    QString mCurve;
    int mCase = 0;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(loadShellBundle());
        const QString dir = LvTest::newTempDir(mHolder);
        mCurve = dir + "/warm.acv";
        QVERIFY(QFile::copy(LvTest::sourceDir() + "/resources/res/curves/basic/agfa.acv", mCurve));
        CoConfig::setValue(QStringLiteral("Update/BuildNumber"), QStringLiteral("293"));
        CoConfig::setValue(QStringLiteral("MainWindow/FileOpenTab"), QStringLiteral("editor"));
        ViewerModule::registerModule();
        EditorWidget::registerTab();
        EditorBasicMode::registerModule();
    }
    void cleanupTestCase() { CommTabRegistry::unregisterTab(QStringLiteral("editor")); }

    // A first hand-over asks about the edited photo; during its question `during`
    // more come, each from a second start through the instance's socket. The
    // answers are given in turn to the questions that come (Yes saves through the
    // save dialog's button over the photo's file).
    void handOversWaitForTheQuestion_data()
    {
        QTest::addColumn<int>("during");
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<QStringList>("opened"); // "first" or the number of a file handed over during
        QTest::newRow("two, saved") << 2 << QList<int>{QMessageBox::Yes} << QStringList{"first", "1", "2"};
        QTest::newRow("ten, saved") << 10 << QList<int>{QMessageBox::Yes}
                                    << QStringList{"first", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
        // Cancel keeps the edited photo: the next file asks about it again.
        QTest::newRow("two, cancelled, then saved")
            << 2 << QList<int>{QMessageBox::Cancel, QMessageBox::Yes} << QStringList{"1", "2"};
    }
    void handOversWaitForTheQuestion()
    {
        QFETCH(int, during);
        QFETCH(QList<int>, answers);
        QFETCH(QStringList, opened);
        const int asked = answers.size();
        const QString dir = mHolder.path() + QStringLiteral("/case%1").arg(++mCase);
        QVERIFY(QDir().mkpath(dir));
        const QString edited = dir + "/edited.jpg";
        QVERIFY(writePhoto(edited, QSize(4000, 3000), 0));
        const QString first = dir + "/first.jpg";
        QVERIFY(writePhoto(first, QSize(3000, 2000), 10));
        QStringList handed;
        QHash<QString, QByteArray> written;
        for (int i = 1; i <= during; ++i) {
            handed << dir + QStringLiteral("/handed-%1.jpg").arg(i, 2, 10, QLatin1Char('0'));
            QVERIFY(writePhoto(handed.last(), QSize(3000, 2000), 10 + 4 * i));
        }
        written.insert(first, LvTest::readFile(first));
        for (const QString &path : qAsConst(handed))
            written.insert(path, LvTest::readFile(path));

        EditedProgram program;
        QVERIFY(program.start(edited, mCurve));
        MainApplicationPrivate &d = program.d;
        MainWindow *window = program.window;
        EditorWidget *editor = program.editor;
        EditorArea *area = program.area;
        const QByteArray editedBefore = LvTest::readFile(edited);

        QStringList loaded;
        connect(editor->loader(), &IMG::Loader::loaded, this,
                [&](const QString &path, const IMG::Image &, const QSize &) { loaded << path; });
        QList<HandoverQuestion> questions;
        bool startsDone = false;
        bool startsOk = true;
        QPointer<QMessageBox> answered;
        QTimer poll;
        poll.setInterval(10);
        connect(&poll, &QTimer::timeout, this, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || box == answered || answers.isEmpty())
                return;
            answered = box;
            if (!startsDone) {
                startsDone = true;
                for (const QString &path : qAsConst(handed)) {
                    QProcess start;
                    startsOk = secondStart(start, path) && ended(start) && startsOk;
                }
                QTest::qWait(100);
            }
            questions << HandoverQuestion{box->informativeText(), visibleBoxes(), window->currentTab(), d.pendingFiles()};
            const int answer = answers.takeFirst();
            if (answer == QMessageBox::Yes)
                whenModal<EditorSaveDialog>([](EditorSaveDialog *dialog) { dialog->saveButton()->click(); }, 20000);
            box->button(QMessageBox::StandardButton(answer))->click();
        });
        poll.start();

        QProcess firstStart;
        QVERIFY(secondStart(firstStart, first));
        QStringList expected;
        for (const QString &which : opened)
            expected << (which == "first" ? first : handed.at(which.toInt() - 1));
        QVERIFY2(LvTest::waitFor([&] { return loaded.size() >= expected.size() && !editor->isWaiting(); }, 180000),
                 qPrintable(loaded.join('\n')));
        QVERIFY(ended(firstStart));
        QVERIFY(startsOk);
        QTest::qWait(300);
        poll.stop();

        // Every file opened, once, in the order it came; none is left waiting.
        QCOMPARE(loaded, expected);
        QVERIFY(d.pendingFiles().isEmpty());
        QCOMPARE(area->imageName(), QFileInfo(expected.last()).fileName());
        // One question at a time, each about the edited photo in front and naming it,
        // with the editor in front and the files that came during it waiting.
        QCOMPARE(questions.size(), asked);
        for (const HandoverQuestion &question : qAsConst(questions)) {
            QCOMPARE(question.photo, QStringLiteral("edited.jpg"));
            QCOMPARE(question.boxes, 1);
            QCOMPARE(question.tab, QStringLiteral("editor"));
        }
        QCOMPARE(questions.first().waiting, handed);
        // The save went to the edited photo alone.
        QVERIFY(LvTest::readFile(edited) != editedBefore);
        for (auto it = written.cbegin(); it != written.cend(); ++it)
            QVERIFY2(LvTest::readFile(it.key()) == it.value(), qPrintable(it.key()));
        window->close();
    }

    // With files meant for the viewer, a hand-over during the editor's question (the
    // user closes the edited photo) waits too: the viewer does not come up behind
    // the question about another photo, and once the question is answered the
    // viewer goes to the handed-over file.
    void viewerHandOverWaitsForTheQuestion()
    {
        const QString dir = mHolder.path() + QStringLiteral("/case%1").arg(++mCase);
        QVERIFY(QDir().mkpath(dir + "/elsewhere"));
        const QString edited = dir + "/edited.jpg";
        QVERIFY(writePhoto(edited, QSize(4000, 3000), 0));
        const QString next = dir + "/elsewhere/next.jpg";
        QVERIFY(writePhoto(next, QSize(3000, 2000), 20));

        EditedProgram program;
        QVERIFY(program.start(edited, mCurve));
        MainWindow *window = program.window;
        CoConfig::setValue(QStringLiteral("MainWindow/FileOpenTab"), QStringLiteral("viewer.loupe"));

        bool started = false;
        HandoverQuestion question;
        whenModal<QMessageBox>([&](QMessageBox *box) {
            QProcess start;
            started = secondStart(start, next) && ended(start);
            QTest::qWait(200);
            question = HandoverQuestion{box->informativeText(), visibleBoxes(), window->currentTab(), program.d.pendingFiles()};
            box->button(QMessageBox::No)->click();
        }, 20000);
        program.editor->closeImage();
        QVERIFY(started);
        QCOMPARE(question.photo, QStringLiteral("edited.jpg"));
        QCOMPARE(question.tab, QStringLiteral("editor"));
        QCOMPARE(question.waiting, QStringList{next});
        QVERIFY(program.area->qImage().isNull());
        auto viewerAt = [&] {
            auto *viewer = qobject_cast<ViewerWidget *>(window->tabs().value(QStringLiteral("viewer")));
            return viewer && viewer->requestedPath().path() == dir + "/elsewhere";
        };
        QVERIFY(LvTest::waitFor([&] { return window->currentTab() == "viewer" && viewerAt(); }, 20000));
        QVERIFY(program.d.pendingFiles().isEmpty());
        CoConfig::setValue(QStringLiteral("MainWindow/FileOpenTab"), QStringLiteral("editor"));
        window->close();
    }

    // Two second starts hand a file each over to the viewer while the editor asks
    // about its edited photo (the user closes it): each is the user's own open, so
    // once the question is answered both go to the loupe in turn, in the order they
    // came, and the viewer ends on the last.
    void viewerOpensEachFileThatWaited()
    {
        const QString dir = mHolder.path() + QStringLiteral("/case%1").arg(++mCase);
        QVERIFY(QDir().mkpath(dir + "/one"));
        QVERIFY(QDir().mkpath(dir + "/two"));
        const QString edited = dir + "/edited.jpg";
        QVERIFY(writePhoto(edited, QSize(6000, 4000), 0));
        const QStringList handed{dir + "/one/first.jpg", dir + "/two/second.jpg"};
        for (int i = 0; i < handed.size(); ++i)
            QVERIFY(writePhoto(handed.at(i), QSize(6000, 4000), 20 + 10 * i));

        EditedProgram program;
        QVERIFY(program.start(edited, mCurve));
        MainWindow *window = program.window;
        CoConfig::setValue(QStringLiteral("MainWindow/FileOpenTab"), QStringLiteral("viewer.loupe"));
        auto viewer = [&] { return qobject_cast<ViewerWidget *>(window->tabs().value(QStringLiteral("viewer"))); };
        auto inLoupe = [&] {
            ViewerWidget *tab = viewer();
            LoupeView *loupe = tab ? tab->loupeView() : nullptr;
            return loupe && loupe->isVisible() ? loupe->currentPath() : QString();
        };
        // The files the loupe showed, in turn.
        QStringList shown;
        QTimer watch;
        watch.setInterval(10);
        connect(&watch, &QTimer::timeout, this, [&] {
            const QString now = inLoupe();
            if (!now.isEmpty() && shown.value(shown.size() - 1) != now)
                shown << now;
        });
        watch.start();

        bool started = true;
        bool answered = false;
        QStringList waiting;
        whenModal<QMessageBox>([&](QMessageBox *box) {
            for (const QString &path : handed) {
                QProcess start;
                started = secondStart(start, path) && ended(start) && started;
            }
            QTest::qWait(200);
            waiting = program.d.pendingFiles();
            answered = true;
            box->button(QMessageBox::No)->click();
        }, 30000);
        QAbstractButton *close = nullptr;
        for (CoIconButton *button : program.area->findChildren<CoIconButton *>())
            if (button->isVisible() && button->shortcut() == QKeySequence(Qt::CTRL + Qt::Key_W))
                close = button;
        QVERIFY(close);
        // Taken once the curve's work on the photo has ended, then asked.
        QTest::mouseClick(close, Qt::LeftButton);
        QVERIFY(LvTest::waitFor([&] { return answered; }, 30000));
        QVERIFY(started);
        QCOMPARE(waiting, handed);
        QVERIFY2(LvTest::waitFor([&] { return inLoupe() == handed.last() && !viewer()->isOpeningFile(); }, 30000),
                 qPrintable(shown.join('\n')));
        QTest::qWait(300);
        watch.stop();
        QCOMPARE(shown, handed);
        QCOMPARE(window->currentTab(), QStringLiteral("viewer"));
        QVERIFY(program.d.pendingFiles().isEmpty());
        CoConfig::setValue(QStringLiteral("MainWindow/FileOpenTab"), QStringLiteral("editor"));
        window->close();
    }

    // A second start given names of files that are not there (typed wrong in a
    // terminal, relative to its folder) has the window say so, naming each by its
    // whole path; a file that is there beside them opens as usual.
    void missingFilesHandedOverAreNamed_data()
    {
        QTest::addColumn<QStringList>("given");
        QTest::addColumn<QStringList>("lines"); // of the message; "%1" is the folder
        const QString missing = QStringLiteral("\"%1/%2\" could not be opened: there is no such file.");
        QTest::newRow("a mistyped name")
            << QStringList{"sunset.jgp"} << QStringList{missing.arg("%1", "sunset.jgp")};
        QTest::newRow("beside a file that is there")
            << QStringList{"first.jpg", "frist.jpg"} << QStringList{missing.arg("%1", "frist.jpg")};
        QStringList seven;
        QStringList named;
        for (int i = 1; i <= 7; ++i) {
            seven << QStringLiteral("gone-%1.jpg").arg(i);
            if (i <= 5)
                named << missing.arg("%1", seven.last());
        }
        QTest::newRow("seven") << seven << named + QStringList{"… and 2 more that are not there either."};
    }
    void missingFilesHandedOverAreNamed()
    {
        QFETCH(QStringList, given);
        QFETCH(QStringList, lines);
        const QString dir = mHolder.path() + QStringLiteral("/case%1").arg(++mCase);
        QVERIFY(QDir().mkpath(dir));
        const QString edited = dir + "/edited.jpg";
        QVERIFY(writePhoto(edited, QSize(3000, 2000), 0));
        QVERIFY(writePhoto(dir + "/first.jpg", QSize(3000, 2000), 30));
        EditedProgram program;
        QVERIFY(program.start(edited, mCurve));

        QString toldText;
        bool asked = false;
        const bool opens = given.contains(QStringLiteral("first.jpg"));
        if (opens)
            whenModal<QMessageBox>([&](QMessageBox *box) {
                asked = true;
                box->button(QMessageBox::No)->click();
            }, 20000);
        QProcess start;
        QVERIFY(secondStart(start, given.first(), given.mid(1), dir));
        QVERIFY(ended(start));
        QVERIFY(LvTest::waitFor([&] {
            if (CoToastWidget *bubble = toast(); bubble && bubble->isVisible())
                toldText = bubble->currentText();
            return !toldText.isEmpty();
        }, 20000));
        QCOMPARE(toldText.split('\n'), lines.replaceInStrings(QStringLiteral("%1"), dir));
        // The file that is there opens, after the question about the edited photo.
        if (opens) {
            QVERIFY(LvTest::waitFor([&] { return program.area->imageName() == "first.jpg"; }, 30000));
            QVERIFY(asked);
        } else {
            QTest::qWait(200);
            QVERIFY(!QApplication::activeModalWidget());
            QCOMPARE(program.area->imageName(), QStringLiteral("edited.jpg"));
            // Closing asks about the edit still there.
            whenModal<QMessageBox>([](QMessageBox *box) { box->button(QMessageBox::No)->click(); });
        }
        program.window->close();
    }
};

LV_TEST_CLASS(TstHandovers)
#include "tst_handovers.moc"
