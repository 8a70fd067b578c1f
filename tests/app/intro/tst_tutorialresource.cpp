// The tutorial folder: the tutorial file, the two image caches, the "@2x" and JPEG
// forms, names that reach outside the folder, and translation references.
#include "IntroFixture.h"

#include "CoResource.h"

#include <QFile>

// Runs one shared TutorialResource through image folders and tutorial files written to disk,
// checking both what it returns and what its two caches still hold. The texts are installed once
// for the whole class, while init() gives each test function and each data row an empty folder of
// its own. Several tests delete or replace a file after loading it, which tells an answer from
// memory apart from a fresh read. As the resource object and the density settings outlive a test,
// init() must set them again each time.
class TstTutorialResource : public QObject
{
    Q_OBJECT

    QTemporaryDir mHolder;
    QString mRoot;
    QString mFolder;
    TutorialResource *res() { return TutorialResource::instance(); }
    bool image(const QString &name, const QColor &colour = Qt::red, const QSize &size = QSize(8, 6))
    {
        return IntroFixture::writeImage(mFolder, name, size, colour);
    }

private Q_SLOTS:
    void initTestCase()
    {
        mRoot = LvTest::newTempDir(mHolder);
        // Keys are addressed as section/key, so crop is reached as t/crop. The text of self
        // contains its own reference, which gives displayString() an endless expansion to cut
        // short.
        QVERIFY(IntroFixture::useTexts(mRoot, "[t]\ncrop = Crop Photo\nself = a $t/self$ b\n"));
    }

    void init()
    {
        static int n = 0;
        // The extra case level keeps "../outside" inside a directory that belongs to this run
        // alone, for example case3/outside.png for case3/intro.
        mFolder = QStringLiteral("%1/case%2/intro").arg(mRoot).arg(++n);
        QVERIFY(QDir().mkpath(mFolder));
        IntroFixture::useFolder(mFolder);
        // denseFormOnDenseScreens() changes both settings and does not restore them, so they are
        // put back here, even after a failed test.
        CoResource::setHdpiUsage(false);
        CoResource::setScaleFactorForTesting(1.0);
    }

    // The shipped files' folder beside the program's; a later call changes nothing.
    void folderIsFixedOnce()
    {
        res()->resetForTesting(QString());
        res()->setResourcePath();
        QCOMPARE(res()->resourcePath(),
                 QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../share/lumivandrax/raw/intro"));
        IntroFixture::useFolder(mFolder);
        res()->setResourcePath();
        QCOMPARE(res()->resourcePath(), mFolder);
    }

    void recentImagesKeepThirtyAndDropTheLeastUsed()
    {
        // Writes 31 files, n0 to n30, one more than the cache holds; the next loop loads only the
        // first 30 and fills it exactly.
        for (int i = 0; i <= 30; ++i)
            QVERIFY(image(QStringLiteral("n%1.png").arg(i)));
        for (int i = 0; i < 30; ++i)
            QVERIFY(!res()->loadImage(QStringLiteral("n%1").arg(i), false).isNull());
        QCOMPARE(res()->recentCount(), 30);
        // n0 is used again from memory (its file is gone) and so is no longer the oldest.
        QVERIFY(QFile::remove(mFolder + "/n0.png"));
        QVERIFY(!res()->loadImage(QStringLiteral("n0"), false).isNull());
        // The order of use is now n1, n2 ... n29, n0, so this 31st image pushes out n1.
        QVERIFY(!res()->loadImage(QStringLiteral("n30"), false).isNull());
        QCOMPARE(res()->recentCount(), 30);
        // n1.png is still on disk, so the null result also shows that findImage() looks in memory
        // only.
        QVERIFY(res()->findImage(QStringLiteral("n1"), false).isNull());
        QVERIFY(!res()->findImage(QStringLiteral("n0"), false).isNull());
        QVERIFY(!res()->findImage(QStringLiteral("n2"), false).isNull());
        QVERIFY(!res()->findImage(QStringLiteral("n30"), false).isNull());
        // Nothing kept was asked for.
        QVERIFY(res()->findImage(QStringLiteral("n30"), true).isNull());
    }

    void keptAndRecentAreCachedApart()
    {
        QVERIFY(image(QStringLiteral("both.png"), Qt::blue));
        QVERIFY(!res()->loadImage(QStringLiteral("both"), true).isNull());
        QVERIFY(res()->findImage(QStringLiteral("both"), false).isNull());
        QVERIFY(!res()->loadImage(QStringLiteral("both"), false).isNull());
        QCOMPARE(res()->permanentCount(), 1);
        QCOMPARE(res()->recentCount(), 1);
        // A full turn of the recent cache drops it there, never from the kept images.
        for (int i = 0; i < 31; ++i) {
            // The recent cache starts with "both"; f0 to f28 bring it to 30 images and f29 pushes
            // "both" out.
            QVERIFY(image(QStringLiteral("f%1.png").arg(i)));
            QVERIFY(!res()->loadImage(QStringLiteral("f%1").arg(i), false).isNull());
        }
        // With the file gone, the blue pixel below can only come from the kept images.
        QVERIFY(QFile::remove(mFolder + "/both.png"));
        QVERIFY(res()->findImage(QStringLiteral("both"), false).isNull());
        QCOMPARE(res()->loadImage(QStringLiteral("both"), true).pixelColor(0, 0), QColor(Qt::blue));
    }

    void missingImageIsLookedForAgain()
    {
        QVERIFY(res()->loadImage(QStringLiteral("late"), false).isNull());
        // A failed load leaves no entry behind, so the file written next is found under the same
        // name.
        QCOMPARE(res()->recentCount(), 0);
        QVERIFY(image(QStringLiteral("late.jpg"), Qt::green));
        QVERIFY(!res()->loadImage(QStringLiteral("late"), false).isNull());
        // PNG comes before JPEG.
        QVERIFY(image(QStringLiteral("pair.png"), Qt::red));
        QVERIFY(image(QStringLiteral("pair.jpg"), Qt::blue));
        QCOMPARE(res()->loadImage(QStringLiteral("pair"), false).pixelColor(1, 1), QColor(Qt::red));
    }

    void denseFormOnDenseScreens()
    {
        QVERIFY(image(QStringLiteral("sub/hi.png"), Qt::red, QSize(10, 6)));
        QVERIFY(image(QStringLiteral("sub/hi@2x.png"), Qt::red, QSize(20, 12)));
        CoResource::setScaleFactorForTesting(2.0);
        // A scale of 2 alone does not select the "@2x" file; high-density usage must be switched
        // on too.
        QImage plain = res()->loadImage(QStringLiteral("sub/hi"), false);
        QCOMPARE(plain.size(), QSize(10, 6));
        CoResource::setHdpiUsage(true);
        // Asks for a kept image because the recent cache already holds the 10x6 form under this
        // name.
        QImage dense = res()->loadImage(QStringLiteral("sub/hi"), true);
        QCOMPARE(dense.size(), QSize(20, 12));
        QCOMPARE(dense.devicePixelRatio(), 2.0);
    }

    void namesOutsideTheFolderAreRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("parent") << "../outside";
        QTest::newRow("through a subfolder") << "sub/../../outside";
        // A placeholder: data rows are built before init() makes the row's folder, so the test
        // function fills in the real path.
        QTest::newRow("absolute") << "ABSOLUTE";
        QTest::newRow("backslash") << "sub\\..\\..\\outside";
    }
    void namesOutsideTheFolderAreRefused()
    {
        QFETCH(QString, name);
        // The target really exists, so a null image for a path that leads to it means refusal and
        // not a missing file.
        QVERIFY(IntroFixture::writeImage(mFolder + "/..", "outside.png", QSize(4, 4), Qt::red));
        QVERIFY(image(QStringLiteral("sub/inside.png")));
        if (name == QLatin1String("ABSOLUTE"))
            name = QDir::cleanPath(mFolder + "/../outside");
        QVERIFY(res()->loadImage(name, false).isNull());
        QVERIFY(res()->loadImage(name, true).isNull());
        QVERIFY(res()->filePath(name, ".png").isEmpty());
        // A plain subfolder name still loads, so it is leaving the folder that is refused, not the
        // slash.
        QVERIFY(!res()->loadImage(QStringLiteral("sub/inside"), false).isNull());
    }

    void tutorialFileIsReadOnceItHasContent()
    {
        QVERIFY(res()->resourceMap().isEmpty());
        QVERIFY(IntroFixture::writeTutorial(mFolder, {{"display", QVariantList{}}, {"list", QVariantMap{}}}));
        QCOMPARE(res()->resourceMap().keys(), QStringList({"display", "list"}));
        QVERIFY(IntroFixture::writeTutorial(mFolder, {{"other", 1}}));
        // The first non-empty map is held, so the rewritten file with "other" goes unread until
        // the folder is set again.
        QCOMPARE(res()->resourceMap().keys(), QStringList({"display", "list"}));
        // Not JSON, or not an object: nothing.
        IntroFixture::useFolder(mFolder);
        QVERIFY(LvTest::writeFile(mFolder + "/tutorial.json", "[1, 2]"));
        QVERIFY(res()->resourceMap().isEmpty());
        QVERIFY(LvTest::writeFile(mFolder + "/tutorial.json", "{\"display\": ["));
        QVERIFY(res()->resourceMap().isEmpty());
    }

    void displayString_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("reference mid-text") << "Try $t/crop$ now" << "Try Crop Photo now";
        QTest::newRow("two references") << "$t/crop$, $t/crop$" << "Crop Photo, Crop Photo";
        // A dollar sign without a partner is ordinary text.
        QTest::newRow("single dollar") << "costs $5" << "costs $5";
        QTest::newRow("empty key") << "a$$b" << "ab";
        // An unknown key shows as the key itself, without its dollar signs.
        QTest::newRow("untranslated key") << "[$t/none$]" << "[t/none]";
        QTest::newRow("no reference") << "plain" << "plain";
        // A translation that names itself is expanded 32 times, then left as it is.
        QString selfExpected = QStringLiteral("$t/self$");
        // Each expansion adds one "a " and one " b": two rounds give "a a $t/self$ b b", and the
        // innermost reference keeps its dollar signs.
        for (int i = 0; i < 32; ++i)
            selfExpected = QStringLiteral("a ") + selfExpected + QStringLiteral(" b");
        QTest::newRow("self-reference stops") << "$t/self$" << selfExpected;
    }
    void displayString()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(TutorialResource::displayString(text), expected);
    }
};

LV_TEST_CLASS(TstTutorialResource)
#include "tst_tutorialresource.moc"
