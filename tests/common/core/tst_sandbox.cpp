/*
 * Drives the sandbox singleton through its public calls and checks what it grants, what it asks
 * and which signals it sends. Two handlers stand in for the access panel and the retry question:
 * they take prepared answers from queues and record what they were shown. Since the singleton
 * outlives each test, init() denies the whole test root again, drops the grants and empties the
 * queues and records. A test then queues its answers, makes the call and compares the records. The
 * last test takes the handlers out to look at the real dialog.
 */
#include "LvTest.h"

#include "CoLanguage.h"
#include "CoSandbox.h"
#include "CoSandboxPanel.h"

#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QMimeData>
#include <QSignalSpy>
#include <QTimer>
#include <QUrl>

// The folder-access grants with the sandbox switch on: folders below the test's
// root stay out of reach until the user picks them in the (answered) access panel.
class TstSandbox : public QObject
{
    Q_OBJECT

    QTemporaryDir mDir;
    // Kept in cleaned form, because the tests compare it as text with the paths the sandbox hands
    // back.
    QString mRoot;
    // Answers are used up from the front, one for each panel; an empty queue or an empty string
    // means that the user cancelled.
    QStringList mPanelAnswers;
    // One answer for each retry question; true opens the panel again, and an empty queue counts as
    // no.
    QList<bool> mRetryAnswers;
    QStringList mPanelTitles;
    QStringList mPanelFolders;
    QStringList mRetryTexts;

    QString path(const QString &rel) const { return mRoot + "/" + rel; }

private Q_SLOTS:
    void initTestCase()
    {
        CoLanguage::setResourcePath(LvTest::sourceDir() + "/resources/res");
        CoLanguage::load("en");
        mRoot = QDir::cleanPath(mDir.path());
        // "u/Pict" is a prefix of "u/Pictures" by characters but not a parent folder, which one
        // row of panelAnswers relies on.
        for (const char *dir : {"u/Pictures/Trip", "u/Pict", "u/Movies", "other"})
            QVERIFY(QDir().mkpath(path(dir)));
        QVERIFY(LvTest::writeFile(path("u/Pictures/Trip/a.jpg"), "a"));
        QVERIFY(LvTest::writeFile(path("u/Pictures/Trip/b.jpg"), "b"));
        CoSandbox::setEnabledForTesting(true);
        // The handlers capture this and stay installed across the tests, so cleanupTestCase()
        // takes them out again.
        CoSandboxPanel::setHandlersForTesting(
            [this](const QString &title, const QString &, const QString &initialDir) {
                mPanelTitles << title;
                mPanelFolders << initialDir;
                return mPanelAnswers.isEmpty() ? QString() : mPanelAnswers.takeFirst();
            },
            [this](const QString &, const QString &text) {
                mRetryTexts << text;
                return mRetryAnswers.isEmpty() ? false : mRetryAnswers.takeFirst();
            });
    }

    void init()
    {
        CoSandbox::setEnabledForTesting(true);
        CoSandbox::setDeniedDirsForTesting({mRoot});
        // Removing at the root clears what an earlier test was granted; otherwise a folder picked
        // there would be open here without a question.
        CoSandbox::instance()->removeDir("/");
        mPanelAnswers.clear();
        mRetryAnswers.clear();
        mPanelTitles.clear();
        mPanelFolders.clear();
        mRetryTexts.clear();
    }

    void cleanupTestCase()
    {
        CoSandboxPanel::setHandlersForTesting(nullptr, nullptr);
        CoSandbox::setEnabledForTesting(false);
        CoSandbox::setDeniedDirsForTesting({});
    }

    // The first call finds no answer queued, so the panel counts as cancelled and initialize()
    // fails. The second is given u/Movies, which need not be the folder offered. The third
    // succeeds without a panel because a grant now exists, so the panel count stays at 2.
    void initializeOffersAFolderOnce()
    {
        CoSandbox *sandbox = CoSandbox::instance();
        QSignalSpy added(sandbox, &CoSandbox::added);
        QVERIFY(!sandbox->initialize(path("u")));
        QCOMPARE(mPanelFolders, QStringList{path("u")});
        mPanelAnswers << path("u/Movies");
        QVERIFY(sandbox->initialize(path("u")));
        QCOMPARE(added.count(), 1);
        QCOMPARE(added.first().first().toString(), path("u/Movies"));
        QVERIFY(sandbox->initialize(path("u")));
        QCOMPARE(mPanelFolders.size(), 2);
    }

    void notSandboxedNothingIsAsked()
    {
        CoSandbox::setEnabledForTesting(false);
        CoSandbox *sandbox = CoSandbox::instance();
        QSignalSpy added(sandbox, &CoSandbox::added);
        QSignalSpy removed(sandbox, &CoSandbox::removed);
        QString granted;
        bool asked = true;
        // With the switch off the path comes back exactly as given, double slash included, and the
        // asked flag is overwritten with false.
        QVERIFY(sandbox->askForAccessDir("/a//b/", false, &granted, &asked));
        QCOMPARE(granted, QStringLiteral("/a//b/"));
        QVERIFY(!asked);
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path("u/Pictures/Trip/a.jpg"))});
        QVERIFY(sandbox->askForAccessMimeData(&data));
        QVERIFY(sandbox->initialize(path("u")));
        QVERIFY(sandbox->canAccessDir(path("u/Pictures")));
        // A missing folder is not accessible, and no grant existed to announce as gone.
        QVERIFY(!sandbox->canAccessDir(path("missing")));
        // Removing succeeds although nothing was granted, and without a grant no removed signal is
        // sent.
        QVERIFY(sandbox->removeDir(path("u")));
        QVERIFY(mPanelTitles.isEmpty());
        QCOMPARE(added.count(), 0);
        QCOMPARE(removed.count(), 0);
    }

    // A folder that does not exist needs no panel even below the denied root. Unlike the call with
    // the switch off, this one returns a cleaned path: "u//nothing/" becomes "u/nothing".
    void missingFolderIsGrantedWithoutAsking()
    {
        QString granted;
        QVERIFY(CoSandbox::instance()->askForAccessDir(path("u//nothing/"), false, &granted, nullptr));
        QCOMPARE(granted, path("u/nothing"));
        QVERIFY(mPanelTitles.isEmpty());
    }

    // Each row holds the folder asked for, whether an unrelated choice is accepted, the panel and
    // retry answers in order, the folder granted in the end (empty for a refusal) and the number
    // of retry questions expected.
    void panelAnswers_data()
    {
        QTest::addColumn<QString>("asked");
        QTest::addColumn<bool>("allowOther");
        QTest::addColumn<QStringList>("choices");
        QTest::addColumn<QList<bool>>("retries");
        QTest::addColumn<QString>("granted");
        QTest::addColumn<int>("retryQuestions");

        QTest::newRow("same folder") << "u/Pictures/Trip" << false << QStringList{"u/Pictures/Trip"}
                                     << QList<bool>{} << "u/Pictures/Trip" << 0;
        QTest::newRow("ancestor") << "u/Pictures/Trip" << false << QStringList{"u/Pictures"} << QList<bool>{}
                                  << "u/Pictures" << 0;
        // Ancestry is judged by whole path components, so u/Pict does not cover u/Pictures/Trip.
        // The choice leads to one retry question, and the answer false ends it without a grant.
        QTest::newRow("character prefix only") << "u/Pictures/Trip" << false << QStringList{"u/Pict"}
                                               << QList<bool>{false} << "" << 1;
        QTest::newRow("other folder allowed") << "u/Pictures/Trip" << true << QStringList{"other"}
                                              << QList<bool>{} << "other" << 0;
        // "other" does not contain u/Pictures, so the retry question comes up; true opens a second
        // panel, where "u" is accepted as an ancestor. That makes two panels, one retry question
        // and a grant for "u".
        QTest::newRow("other folder, retry, then right") << "u/Pictures" << false
                                                         << QStringList{"other", "u"} << QList<bool>{true}
                                                         << "u" << 1;
        // Cancelling the panel is final: no retry question follows.
        QTest::newRow("cancelled") << "u/Pictures" << false << QStringList{} << QList<bool>{} << "" << 0;
    }
    void panelAnswers()
    {
        QFETCH(QString, asked);
        QFETCH(bool, allowOther);
        QFETCH(QStringList, choices);
        QFETCH(QList<bool>, retries);
        QFETCH(QString, granted);
        QFETCH(int, retryQuestions);
        for (const QString &choice : choices)
            mPanelAnswers << path(choice);
        mRetryAnswers = retries;
        CoSandbox *sandbox = CoSandbox::instance();
        QSignalSpy added(sandbox, &CoSandbox::added);

        // Starts with a marker text, so that a refusal has to clear the output and cannot pass by
        // leaving it alone.
        QString result = "untouched";
        bool wasAsked = false;
        const bool ok = sandbox->askForAccessDir(path(asked), allowOther, &result, &wasAsked);
        QCOMPARE(ok, !granted.isEmpty());
        // The asked flag reports a grant won through the panel, not that a panel was shown: it
        // stays false after a refusal.
        QCOMPARE(wasAsked, !granted.isEmpty());
        QCOMPARE(result, granted.isEmpty() ? QString() : path(granted));
        QCOMPARE(mRetryTexts.size(), retryQuestions);
        // One panel opens for each queued choice, and a cancelled request with no choices still
        // opens one, hence the minimum of 1.
        QCOMPARE(mPanelTitles.size(), qMax(1, choices.size()));
        QVERIFY(mPanelTitles.first().endsWith(": " + QFileInfo(path(asked)).fileName()));
        QCOMPARE(mPanelFolders.first(), path(asked));
        if (granted.isEmpty()) {
            QCOMPARE(added.count(), 0);
            QVERIFY(!sandbox->canAccessDir(path(asked)));
        } else {
            // The signal carries the folder the user picked, not the one asked for: in the
            // "ancestor" row that is u/Pictures, although Trip was requested.
            QCOMPARE(added.count(), 1);
            QCOMPARE(added.first().first().toString(), path(granted));
            // Granted now: no further question for it.
            QVERIFY(sandbox->askForAccessDir(path(granted), false, nullptr, nullptr));
            QCOMPARE(mPanelTitles.size(), qMax(1, choices.size()));
        }
    }

    void droppedFilesAskOncePerFolder()
    {
        mPanelAnswers << path("u/Pictures");
        QMimeData data;
        // Three local files share the folder Trip, one of them missing, and the web address needs
        // no folder access. The single answer, u/Pictures, covers Trip, so one panel is enough for
        // the whole drop.
        data.setUrls({QUrl::fromLocalFile(path("u/Pictures/Trip/a.jpg")),
                      QUrl::fromLocalFile(path("u/Pictures/Trip/b.jpg")), QUrl("https://example.org/c.jpg"),
                      QUrl::fromLocalFile(path("u/Pictures/Trip/missing.jpg"))});
        QVERIFY(CoSandbox::instance()->askForAccessMimeData(&data));
        QCOMPARE(mPanelFolders, QStringList{path("u/Pictures/Trip")});

        // A drop with nothing local in it is accepted at once; the panel count stays at 1 from the
        // drop before.
        QMimeData remote;
        remote.setUrls({QUrl("https://example.org/c.jpg")});
        QVERIFY(CoSandbox::instance()->askForAccessMimeData(&remote));
        QCOMPARE(mPanelFolders.size(), 1);
    }

    // For a dropped folder the panel starts at the folder that contains it, with or without a
    // trailing slash: both rows lead to u/Pictures. No answer is queued, so the drop itself is
    // refused.
    void droppedFolderAsksForItsParent_data()
    {
        QTest::addColumn<QString>("url");
        QTest::newRow("with slash") << QStringLiteral("u/Pictures/Trip/");
        QTest::newRow("without slash") << QStringLiteral("u/Pictures/Trip");
    }
    void droppedFolderAsksForItsParent()
    {
        QFETCH(QString, url);
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path(url))});
        QVERIFY(!CoSandbox::instance()->askForAccessMimeData(&data));
        QCOMPARE(mPanelFolders, QStringList{path("u/Pictures")});
    }

    void refusalStopsTheDrop()
    {
        // The empty first answer refuses the first file's folder. The second answer would serve a
        // further panel, but the drop ends at the first refusal, so only one panel is recorded.
        mPanelAnswers << QString() << path("u/Movies");
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path("u/Pictures/Trip/a.jpg")), QUrl::fromLocalFile(path("u/Movies/"))});
        QVERIFY(!CoSandbox::instance()->askForAccessMimeData(&data));
        QCOMPARE(mPanelFolders.size(), 1);
    }

    void vanishedGrantIsDroppedOnce()
    {
        // With nothing denied, canAccessDir() can reach the folder and grants it by itself,
        // without a panel; that is where the single added signal comes from.
        CoSandbox::setDeniedDirsForTesting({});
        const QString folder = path("soon-gone");
        QVERIFY(QDir().mkpath(folder));
        CoSandbox *sandbox = CoSandbox::instance();
        QSignalSpy added(sandbox, &CoSandbox::added);
        QSignalSpy removed(sandbox, &CoSandbox::removed);
        QVERIFY(sandbox->canAccessDir(folder));
        QCOMPARE(added.count(), 1);
        QVERIFY(sandbox->canAccessDir(folder));
        QCOMPARE(added.count(), 1);
        // Once the folder is gone, the next check drops the grant and sends removed with its path.
        // The check after that finds no grant left to drop, so the count stays at 1.
        QVERIFY(QDir(folder).removeRecursively());
        QVERIFY(!sandbox->canAccessDir(folder));
        QCOMPARE(removed.count(), 1);
        QCOMPARE(removed.first().first().toString(), folder);
        QVERIFY(!sandbox->canAccessDir(folder));
        QCOMPARE(removed.count(), 1);
    }

    void deniedFolderOpensOncePicked()
    {
        CoSandbox *sandbox = CoSandbox::instance();
        QVERIFY(!sandbox->canAccessDir(path("u/Movies")));
        // addDir() grants only what can be reached: it refuses the denied folder and the missing
        // one alike, and only the panel's answer opens the former.
        QVERIFY(!sandbox->addDir(path("u/Movies")));
        QVERIFY(!sandbox->addDir(path("u/no-such")));
        QStringList names;
        // True with no names means that the sandbox answers for this folder and has nothing below
        // it to show. After the pick the same call lists Movies alone, although Pictures and Pict
        // exist on disk too.
        QVERIFY(sandbox->listDir(path("u"), names));
        QVERIFY(names.isEmpty());
        mPanelAnswers << path("u/Movies");
        QVERIFY(sandbox->askForAccessDir(path("u/Movies"), false, nullptr, nullptr));
        QVERIFY(sandbox->canAccessDir(path("u/Movies")));
        QVERIFY(sandbox->listDir(path("u"), names));
        QCOMPARE(names, QStringList{"Movies"});
        QVERIFY(!sandbox->isRootOpen());
    }

    void accessPanelShowsTheBanner()
    {
        // Without handlers the real dialog opens. It is modal and holds up askForAccessDir() until
        // it closes, so only the timer can read it and reject it.
        CoSandboxPanel::setHandlersForTesting(nullptr, nullptr);
        QString title;
        QString accept;
        QString banner;
        // Polled: the panel processes pending events before it opens.
        QTimer poll;
        poll.setInterval(10);
        connect(&poll, &QTimer::timeout, this, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            poll.stop();
            title = dialog->windowTitle();
            accept = dialog->labelText(QFileDialog::Accept);
            if (auto *label = dialog->findChild<QLabel *>("CoSandboxBanner"))
                banner = label->text();
            dialog->reject();
        });
        poll.start();
        QString granted = "untouched";
        QVERIFY(!CoSandbox::instance()->askForAccessDir(path("u/Pictures"), false, &granted, nullptr));
        QVERIFY(granted.isEmpty());
        QCOMPARE(title, tr("sandbox/querytitle") + ": Pictures");
        QCOMPARE(accept, tr("sandbox/allow"));
        QCOMPARE(banner, tr("sandbox/queryaccess"));
        // Puts the recording handlers back, which init() does not do; the folders it makes again
        // already exist, and mkpath() accepts that.
        initTestCase();
    }
};

LV_TEST_CLASS(TstSandbox)
#include "tst_sandbox.moc"
