/*
 * Exercises CoResource from loading a scrambled bundle to mapping resource paths onto an external
 * folder, keeping content files inside their folder, choosing dense images and saving the folder
 * setting. The helpers at the top unscramble the built bundle, so that tests can damage chosen
 * fields and scramble the result again. The tests share one temporary root and change process-wide
 * CoResource state, which is put back after each row. Order matters in places: the bundle must not
 * be loaded before the test that checks its arrival, and the settings test expects nothing saved
 * at its start.
 */
#include "LvTest.h"

#include "CoConfig.h"
#include "CoResource.h"
#include "CoResourceScramble.h"

#include <QResource>

namespace {

// The unscrambled body of the built bundle: a binary resource file.
QByteArray builtBody()
{
    // The header is not scrambled, so it is cut off first and the key stream starts at the first
    // body byte. The same apply() call scrambles and unscrambles, which is why asBundle() can
    // reverse this step.
    QByteArray body = LvTest::readFile(CoResource::defaultBundlePath()).mid(CoResourceScramble::kHeaderSize);
    CoResourceScramble::apply(body.data(), body.size());
    return body;
}

// Taken by value because apply() rewrites the bytes in place; the caller's array stays as it was
// and can serve for the next damaged variant.
QByteArray asBundle(QByteArray body)
{
    CoResourceScramble::apply(body.data(), body.size());
    return CoResourceScramble::header() + body;
}

quint32 be32(const QByteArray &b, int at)
{
    return qFromBigEndian<quint32>(b.constData() + at);
}

// The non-const data() detaches a shared array, so writing into a copy of the plain body leaves
// the original untouched. The caller must pass an offset with four bytes left after it.
void setBe32(QByteArray &b, int at, quint32 value)
{
    qToBigEndian(value, b.data() + at);
}

// Offset of the first tree node whose flags match, in a version 2 or 3 file.
int nodeWithFlags(const QByteArray &body, quint16 flags)
{
    // Bytes 8 to 11 of the file header hold the offset of the tree. A node takes 22 bytes in these
    // versions: name offset at 0, flags at 4, and for a file the data offset at 10. The scan
    // starts at the second node, since the first is the root folder.
    const int tree = int(be32(body, 8));
    for (int at = tree + 22; at + 22 <= body.size(); at += 22) {
        if (qFromBigEndian<quint16>(body.constData() + at + 4) == flags)
            return at;
    }
    // Callers check for a result above 0 before they use it as an offset, as a write at -1 would
    // land in front of the data.
    return -1;
}

} // namespace

class TstResource : public QObject
{
    Q_OBJECT

    QTemporaryDir mDir;
    // Stands for the external resource root. It is filled once and kept for all tests, and some of
    // them add their own folders and links to it.
    QString mRoot;

private Q_SLOTS:
    void initTestCase()
    {
        // Only the names count, so one byte of content is enough. only1x.png has no @2x partner,
        // while B.PNG and c.jpg have one that must not be picked.
        mRoot = LvTest::newTempDir(mDir);
        for (const char *name : {"/res/img/a.png", "/res/img/a@2x.png", "/res/img/only1x.png", "/res/img/B.PNG",
                                 "/res/img/B@2x.PNG", "/res/img/c.jpg", "/res/img/c@2x.jpg", "/res/img/d.gif",
                                 "/res/img/d@2x.gif"})
            QVERIFY(LvTest::writeFile(mRoot + name, "x"));
    }

    // QTest runs this after every test function and every data row. Without it a root, a scale or
    // a hi-dpi switch set by one row would change the paths seen by the next.
    void cleanup()
    {
        CoResource::setResourcePath(QString());
        CoResource::setHdpiUsage(true);
        CoResource::setScaleFactorForTesting(1.0);
    }

    void keyStreamLayout()
    {
        // Three letters make the two interleaved sequences easy to follow. For i = 0 the pair is
        // K[0], K[511 mod 3 = 1], so "ab"; i = 1 gives K[1], K[510 mod 3 = 0], so "ba"; i = 2
        // gives "cc".
        const QByteArray key("abc");
        const QByteArray stream = CoResourceScramble::keyStream(key);
        QCOMPARE(stream.size(), 1024);
        // Byte 2i is K[i mod 3], byte 2i + 1 is K[(511 - i) mod 3].
        QCOMPARE(stream.left(6), QByteArray("abbacc"));
        // The last pair has i = 511: the forward index has reached 511 and the backward one has
        // come down to 0.
        QCOMPARE(stream.at(1022), key.at(511 % 3));
        QCOMPARE(stream.at(1023), key.at(0));
        QCOMPARE(CoResourceScramble::keyText().size(), 51);
    }

    void refusedBundles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray header = CoResourceScramble::header();
        // Still scrambled, as it was read, so the header can go straight in front without
        // asBundle().
        QByteArray body = LvTest::readFile(CoResource::defaultBundlePath()).mid(512);
        // The bytes are left whole here and only the name differs: the extension is compared with
        // regard to case.
        QTest::newRow("capital extension") << "bundle.RSC" << (header + body);
        QTest::newRow("header only") << "bundle.rsc" << header;
        QByteArray wrongMark = header + body;
        wrongMark[3] = '!';
        QTest::newRow("fourth byte not zero") << "bundle.rsc" << wrongMark;
        QByteArray wrongMagic = header + body;
        wrongMagic[0] = 'r';
        QTest::newRow("small letters") << "bundle.rsc" << wrongMagic;
        QTest::newRow("body that is no resource file") << "bundle.rsc" << (header + QByteArray(600, 'z'));
        QTest::newRow("other extension") << "bundle.dat" << (header + body);

        // Damage that passes the header: Qt would read past the end of the data.
        const QByteArray plain = builtBody();
        // A failed check in a data function returns at once, so the rows below are not added for a
        // layout they do not fit.
        QCOMPARE(be32(plain, 4), 3u); // the layout below is that of version 3
        // From here on the plain bytes are damaged first and scrambled afterwards. Header and
        // extension stay right, and only a check of the contents can refuse the bundle.
        QTest::newRow("cut in half") << "bundle.rsc" << asBundle(plain.left(plain.size() / 2));
        QTest::newRow("one byte short") << "bundle.rsc" << asBundle(plain.chopped(1));
        QByteArray children = plain;
        // The count follows the root's name offset (4 bytes) and flags (2 bytes). 0x00ffffff is
        // 16777215 children of 22 bytes each, about 369 MB of nodes.
        setBe32(children, int(be32(plain, 8)) + 6, 0x00ffffff); // the root's child count
        QTest::newRow("children past the end") << "bundle.rsc" << asBundle(children);
        QByteArray block = plain;
        // Flags 0 mark a file stored as it is. Its data offset counts from the start of the data
        // section, so one as large as the whole body is sure to point past the end.
        const int file = nodeWithFlags(plain, 0);
        QVERIFY(file > 0);
        setBe32(block, file + 10, quint32(plain.size()));
        QTest::newRow("data past the end") << "bundle.rsc" << asBundle(block);
        QByteArray inflated = plain;
        // Flags 1 mark a zlib-compressed file. Its block starts with a 4-byte length, then the
        // 4-byte uncompressed size, hence the + 4. The value written claims one byte less than 2
        // GiB, which a reader would try to allocate.
        const int packed = nodeWithFlags(plain, 1);
        QVERIFY(packed > 0);
        setBe32(inflated, int(be32(plain, 12) + be32(plain, packed + 10)) + 4, 0x7fffffff);
        QTest::newRow("huge uncompressed size") << "bundle.rsc" << asBundle(inflated);
        // A plain resource file has neither header nor scrambling, yet its structure has to be
        // checked just the same.
        QTest::newRow("plain file cut short") << "bundle.rcc" << plain.left(plain.size() - 30);
        // A file without a name reads as its own folder: a walk of the tree would
        // never end.
        QByteArray nameless = plain;
        // Offset 16 of the file header locates the names section, and a node's first field is the
        // offset of its name in there. A name begins with its 16-bit length, so clearing that
        // leaves the file without one.
        qToBigEndian(quint16(0), nameless.data() + be32(plain, 16) + be32(plain, file));
        QTest::newRow("nameless entry") << "bundle.rsc" << asBundle(nameless);
    }
    void refusedBundles()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        const QString path = LvTest::newTempDir(dir) + "/" + name;
        QVERIFY(LvTest::writeFile(path, bytes));
        QVERIFY(!CoResource::loadBinaryResource(path));
        // An accepted extension on a file that does not exist: the failed read must be refused
        // too.
        QVERIFY(!CoResource::loadBinaryResource(path + ".missing.rsc"));
    }

    void builtBundleLoadsAndRoundTrips()
    {
        const QString bundle = CoResource::defaultBundlePath();
        const QByteArray file = LvTest::readFile(bundle);
        QVERIFY2(file.size() > 1024, qPrintable(bundle));
        // The length is given because the mark holds a zero byte; without it the array would end
        // after "RSC".
        QVERIFY(file.startsWith(QByteArray("RSC\0", 4)));

        // Unscrambling gives a binary resource file; scrambling it again gives the
        // bundle back byte for byte.
        const QByteArray body = builtBody();
        QVERIFY(body.startsWith("qres"));
        QVERIFY(CoResourceScramble::isSoundResourceData(body.constData(), body.size()));
        QCOMPARE(asBundle(body), file);

        // Test functions run in the order they are declared, so this also shows that the bundles
        // refused earlier have registered no such file.
        QVERIFY(!QFile::exists(":/res/themes/themes.ini"));
        // Themes listed before the bundle came: the basic one alone; the bundle's
        // are listed once it is loaded.
        QCOMPARE(CoResource::themeList().size(), 1);
        // Nothing in this class unloads the bundle again, so it stays visible under ":/" to the
        // tests that follow.
        QVERIFY(CoResource::loadBinaryResource(bundle));
        for (const char *name : {":/res/themes/themes.ini", ":/res/themes/basic/common.css",
                                 ":/res/themes/basic/theme.png", ":/res/themes/basic/theme@2x.png",
                                 ":/res/themes/darkgray/theme.define", ":/res/lang/en.ini"})
            QVERIFY2(QFile::exists(name), name);
        const auto themes = CoResource::themeList();
        QCOMPARE(themes.size(), 2);
        QCOMPARE(themes.at(0).name, QStringLiteral("basic"));
        QCOMPARE(themes.at(1).name, QStringLiteral("darkgray"));

        // The plain resource file is accepted under ".rcc".
        QTemporaryDir dir;
        const QString rcc = LvTest::newTempDir(dir) + "/plain.rcc";
        QVERIFY(LvTest::writeFile(rcc, body));
        QVERIFY(CoResource::loadBinaryResource(rcc));
    }

    void paths_data()
    {
        QTest::addColumn<bool>("withRoot");
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out"); // "{R}" stands for the root
        QTest::newRow("resource path") << false << ":/res/themes/themes.ini" << ":/res/themes/themes.ini";
        QTest::newRow("resource path, root") << true << ":/res/themes/themes.ini" << "{R}/res/themes/themes.ini";
        QTest::newRow("url") << false << "qrc:///res/html/map.html" << "qrc:///res/html/map.html";
        QTest::newRow("url, root") << true << "qrc:///res/html/map.html" << "file://{R}/res/html/map.html";
        QTest::newRow("folder keeps its slash") << true << ":/res/themes/" << "{R}/res/themes/";
        // The dots are resolved before the root goes in front: "/res/../../../etc/passwd" becomes
        // "/etc/passwd", and the surplus steps up are lost at the top instead of leaving the root.
        QTest::newRow("cannot climb out") << true << ":/res/../../../etc/passwd" << "{R}/etc/passwd";
        QTest::newRow("url cannot climb out") << true << "qrc:///../x" << "file://{R}/x";
        QTest::newRow("plain file") << true << "/tmp/file.txt" << "/tmp/file.txt";
        QTest::newRow("capital scheme is no url") << true << "QRC:///res/x" << "QRC:///res/x";
    }
    void paths()
    {
        QFETCH(bool, withRoot);
        QFETCH(QString, in);
        QFETCH(QString, out);
        if (withRoot)
            CoResource::setResourcePath(mRoot);
        out.replace(QLatin1String("{R}"), withRoot ? mRoot : QString());
        QCOMPARE(CoResource::path(in), out);
    }

    void contentFiles_data()
    {
        QTest::addColumn<bool>("withRoot");
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out"); // "{R}" stands for the root, empty: refused
        // Unlike path(), which keeps a climbing path inside the root, contentFile() answers with
        // an empty string for whatever does not end up below the given folder. No frame files are
        // created in the temporary root, so a mapped path is accepted without its file being
        // there.
        QTest::newRow("bundle file") << false << ":/res/frames/free/a.frt" << ":/res/frames/free/a.frt";
        QTest::newRow("bundle file, root") << true << ":/res/frames/free/a.frt" << "{R}/res/frames/free/a.frt";
        QTest::newRow("mapped path") << true << "{R}/res/frames/pro/b.frt" << "{R}/res/frames/pro/b.frt";
        QTest::newRow("cleaned") << true << "{R}/res/frames/./free//x/../a.frt" << "{R}/res/frames/free/a.frt";
        QTest::newRow("climbs out") << true << "{R}/res/frames/../shapes/a.svg" << "";
        QTest::newRow("bundle climbs out") << false << ":/res/frames/../../etc/passwd" << "";
        // Mapping turns this into "{R}/etc/passwd". That is inside the root but not below its
        // frames folder, so it is still refused.
        QTest::newRow("root mapping cannot be left") << true << ":/res/frames/../../../etc/passwd" << "";
        // "/res/frames2" starts with the text "/res/frames", so the comparison has to end at a
        // slash.
        QTest::newRow("sibling with the root as prefix") << true << "{R}/res/frames2/a.frt" << "";
        QTest::newRow("the root itself") << true << "{R}/res/frames" << "";
        QTest::newRow("elsewhere") << true << "/etc/passwd" << "";
        QTest::newRow("bundle path without root is elsewhere") << true << "/res/frames/a.frt" << "";
        QTest::newRow("relative") << true << "res/frames/a.frt" << "";
        QTest::newRow("empty") << true << "" << "";
    }
    void contentFiles()
    {
        QFETCH(bool, withRoot);
        QFETCH(QString, in);
        QFETCH(QString, out);
        if (withRoot)
            CoResource::setResourcePath(mRoot);
        in.replace(QLatin1String("{R}"), mRoot);
        out.replace(QLatin1String("{R}"), mRoot);
        QCOMPARE(CoResource::contentFile(in, QStringLiteral(":/res/frames")), out);
    }

    // Links are resolved before the folder is compared: "{C}" is the content folder,
    // "{O}" a folder beside it.
    void filesBelowAFolder_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out"); // empty: refused
        QTest::newRow("file inside") << "{C}/in.png" << "{C}/in.png";
        // A file about to be written does not exist yet and must still be accepted.
        QTest::newRow("not there yet") << "{C}/sub/new.png" << "{C}/sub/new.png";
        QTest::newRow("climbs out") << "{C}/../outside/secret.txt" << "";
        QTest::newRow("absolute elsewhere") << "{O}/secret.txt" << "";
        QTest::newRow("link out") << "{C}/out.png" << "";
        QTest::newRow("folder link out") << "{C}/outdir/secret.txt" << "";
        // The file itself cannot be resolved as it is not there, so the link has to be found in
        // the folder above it.
        QTest::newRow("new file through a folder link out") << "{C}/outdir/new.png" << "";
        // The link exists but its target does not. Taking it for a file not there yet would let a
        // write create the target outside the folder.
        QTest::newRow("dangling link") << "{C}/dangling.png" << "";
        QTest::newRow("link inside the root") << "{C}/inside.png" << "{C}/inside.png";
        QTest::newRow("folder link inside the root") << "{C}/subdir/new.png" << "{C}/subdir/new.png";
        // Folder and file are both resolved for the comparison, but the answer keeps the path as
        // it was asked for, with the link in it.
        QTest::newRow("root reached through a link") << "{L}/in.png" << "{L}/in.png";
    }
    void filesBelowAFolder()
    {
        QFETCH(QString, in);
        QFETCH(QString, out);
        const QString content = mRoot + "/content";
        const QString outside = mRoot + "/outside";
        // The first row builds the tree and later rows reuse it, since QFile::link() fails when
        // the link's name is already taken.
        if (!QFileInfo::exists(content)) {
            QVERIFY(LvTest::writeFile(content + "/in.png", "x"));
            QVERIFY(QDir().mkpath(content + "/sub"));
            QVERIFY(LvTest::writeFile(outside + "/secret.txt", "secret"));
            QVERIFY(QFile::link(outside + "/secret.txt", content + "/out.png"));
            QVERIFY(QFile::link(outside, content + "/outdir"));
            QVERIFY(QFile::link(outside + "/none.txt", content + "/dangling.png"));
            QVERIFY(QFile::link(content + "/in.png", content + "/inside.png"));
            QVERIFY(QFile::link(content + "/sub", content + "/subdir"));
            QVERIFY(QFile::link(content, mRoot + "/linked"));
        }
        const auto expand = [&](QString s) {
            return s.replace("{C}", content).replace("{O}", outside).replace("{L}", mRoot + "/linked");
        };
        const QString root = in.startsWith("{L}") ? mRoot + "/linked" : content;
        QCOMPARE(CoResource::fileBelow(expand(in), root), expand(out));
    }

    // A content folder's listing: its files of the names asked for, a link among
    // them only where it stays inside the folder.
    void filesOfAFolder_data()
    {
        QTest::addColumn<QString>("folder"); // "content", or "linked": the same reached through a link
        QTest::addColumn<QStringList>("filters");
        QTest::addColumn<QStringList>("names");
        // The filter ignores case, as B.PNG matches "*.png", but the sorting does not: capitals
        // come before small letters. The listing stays in the top folder, so sub/c.png shows up
        // only through the link deep.png.
        const QStringList pictures{"B.PNG", "a.png", "deep.png", "in.png"};
        QTest::newRow("pictures") << "content" << QStringList{"*.png"} << pictures;
        QTest::newRow("every file") << "content" << QStringList() << (pictures + QStringList{"note.txt"});
        QTest::newRow("folder reached through a link") << "linked" << QStringList{"*.png"} << pictures;
    }
    void filesOfAFolder()
    {
        QFETCH(QString, folder);
        QFETCH(QStringList, filters);
        const QString content = mRoot + "/listed";
        const QString outside = mRoot + "/beside";
        if (!QFileInfo::exists(content)) {
            for (const char *name : {"a.png", "B.PNG", "note.txt", "sub/c.png"})
                QVERIFY(LvTest::writeFile(content + "/" + name, "x"));
            QVERIFY(LvTest::writeFile(outside + "/secret.png", "secret"));
            QVERIFY(QFile::link(content + "/a.png", content + "/in.png"));
            // A relative target counts from the folder that holds the link, so this one stays
            // inside and up.png below leads out.
            QVERIFY(QFile::link("sub/c.png", content + "/deep.png"));
            QVERIFY(QFile::link(outside + "/secret.png", content + "/out.png"));
            QVERIFY(QFile::link("../beside/secret.png", content + "/up.png"));
            // The target's text begins with the content folder, yet it resolves to the folder
            // beside it. Comparing the unresolved text would let it through.
            QVERIFY(QFile::link(content + "/sub/../../beside/secret.png", content + "/around.png"));
            QVERIFY(QFile::link(outside + "/none.png", content + "/dangling.png"));
            QVERIFY(QFile::link(content, mRoot + "/listedlink"));
        }
        QStringList names;
        for (const QFileInfo &file :
             CoResource::filesBelow(folder == "content" ? content : mRoot + "/listedlink", filters, QDir::Name))
            names << file.fileName();
        QTEST(names, "names");
    }

    void denseImages_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<bool>("hdpi");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("2x screen") << 2.0 << true << "a.png" << "a@2x.png";
        // The denser screen gets the @2x file as well, while 1.5 keeps the plain one: the switch
        // lies above 1.5 and at 2 or below.
        QTest::newRow("3x screen") << 3.0 << true << "a.png" << "a@2x.png";
        QTest::newRow("no dense file") << 2.0 << true << "only1x.png" << "only1x.png";
        QTest::newRow("1.5x screen") << 1.5 << true << "a.png" << "a.png";
        QTest::newRow("hi-dpi off") << 2.0 << false << "a.png" << "a.png";
        QTest::newRow("capital extension") << 2.0 << true << "B.PNG" << "B.PNG";
        QTest::newRow("jpeg") << 2.0 << true << "c.jpg" << "c.jpg";
        QTest::newRow("gif") << 2.0 << true << "d.gif" << "d@2x.gif";
    }
    void denseImages()
    {
        QFETCH(double, scale);
        QFETCH(bool, hdpi);
        QFETCH(QString, name);
        QFETCH(QString, expected);
        CoResource::setScaleFactorForTesting(scale);
        CoResource::setHdpiUsage(hdpi);
        // Through the external folder, and for an ordinary file path.
        CoResource::setResourcePath(mRoot);
        QCOMPARE(CoResource::path(":/res/img/" + name), mRoot + "/res/img/" + expected);
        QCOMPARE(CoResource::fixPathByDpi(mRoot + "/res/img/" + name), mRoot + "/res/img/" + expected);
        QCOMPARE(CoResource::path("qrc:///res/img/" + name), "file://" + mRoot + "/res/img/" + expected);
        // fixPathByDpi ignores the root.
        QCOMPARE(CoResource::fixPathByDpi(":/res/img/" + name), ":/res/img/" + name);
    }

    void scaleFactorIsFetchedOnTheGuiThreadOnly()
    {
        CoResource::setScaleFactorForTesting(0);
        CoResource::setResourcePath(mRoot);
        QString onWorker;
        std::unique_ptr<QThread> worker(QThread::create([&] { onWorker = CoResource::path(":/res/img/a.png"); }));
        worker->start();
        // The worker writes onWorker through a reference. It may be read only after wait() has
        // returned true, which means the thread has ended.
        QVERIFY(worker->wait(5000));
        QCOMPARE(onWorker, mRoot + "/res/img/a.png"); // offscreen screens are 1x
        QCOMPARE(CoResource::path(":/res/img/a.png"), mRoot + "/res/img/a.png");
    }

    void resourcePathSetting()
    {
        // Both start with the opposite of what is expected, so the checks fail unless the call
        // writes both of them.
        bool enabled = true;
        QString folder = "x";
        CoResource::loadResourcePathConfig(enabled, folder);
        QVERIFY(!enabled);
        QVERIFY(folder.isEmpty());

        CoResource::saveResourcePathConfig(false, mRoot);
        CoResource::loadResourcePathConfig(enabled, folder);
        QVERIFY(!enabled);
        QCOMPARE(folder, mRoot); // kept while off, so the dialog can show it again
        // A root is set first so that loading a switched-off setting has something to clear.
        CoResource::setResourcePath(mRoot);
        CoResource::loadResourcePath();
        QCOMPARE(CoResource::resourcePath(), QString());

        CoResource::saveResourcePathConfig(true, mRoot);
        CoResource::loadResourcePath();
        QCOMPARE(CoResource::resourcePath(), mRoot);
        QCOMPARE(CoConfig::mapValue("System/ResourcePath").value("enabled").toBool(), true);

        // A map without its entries reads as off and empty.
        CoConfig::setValue("System/ResourcePath", QVariantMap{{"other", 1}});
        // The folder variable still holds the root from the earlier load, so an empty result shows
        // that the call has overwritten it.
        CoResource::loadResourcePathConfig(enabled, folder);
        QVERIFY(!enabled);
        QVERIFY(folder.isEmpty());
    }
};

LV_TEST_CLASS(TstResource)
#include "tst_resource.moc"
