/*
 * Checks how the sections of an ini text become a list of CategoryInfo objects, first from byte
 * strings and then from files on disk. The helper parse() feeds text straight to readCategoryText,
 * so the row-driven cases need no files; the later tests write category.ini files under a
 * temporary resource root and read them through load and loadProduct. That root is handed to
 * CoResource in initTestCase, before any ":/res" path is looked up, and withdrawn again in
 * cleanupTestCase. Expected folders are full paths, formed from the folder of the ini file and the
 * name in the entry.
 */
#include "LvTest.h"

#include "CategoryInfo.h"
#include "CoResource.h"

#include <QDir>
#include <QFile>

namespace {

// The default folder "/c" is only a name to build paths from: "folder=f" comes back as "/c/f"
// although no test creates either of them.
QList<CategoryInfo> parse(const QByteArray &text, const QString &folder = QStringLiteral("/c"))
{
    QList<CategoryInfo> list;
    CategoryInfo::readCategoryText(text, folder, list);
    return list;
}

QStringList ids(const QList<CategoryInfo> &list)
{
    QStringList out;
    for (const CategoryInfo &c : list)
        out << c.id;
    return out;
}

} // namespace

class TstCategoryInfo : public QObject
{
    Q_OBJECT

    QTemporaryDir mHolder;
    QString mRoot;

private Q_SLOTS:
    void initTestCase()
    {
        mRoot = LvTest::newTempDir(mHolder);
        CoResource::setResourcePath(mRoot);
    }

    // The resource path is static state that outlives this object, while the folder behind it goes
    // away with mHolder.
    void cleanupTestCase() { CoResource::setResourcePath(QString()); }

    // A second [a] extends the first instead of making another entry, and the list keeps the order
    // of first appearance. Folders and plain values merge differently: folders grow from x, y to
    // x, y, z, whereas settings holds the last raw value of a key, so "icon" is a2.png and
    // "folder" is just z.
    void repeatedSectionsExtendTheFirst()
    {
        const QList<CategoryInfo> list = parse("[a]\ntitle = A\nfolder = x, y\nicon = a.png\n"
                                               "[b]\nprefix = bb_\n"
                                               "[a]\nfolder = z\nicon = a2.png\nextra = 1\n");
        QCOMPARE(ids(list), (QStringList{"a", "b"}));
        const CategoryInfo &a = list.at(0);
        QCOMPARE(a.title, QStringLiteral("A"));
        QCOMPARE(a.path, QStringLiteral("/c"));
        QCOMPARE(a.folders, (QStringList{"/c/x", "/c/y", "/c/z"}));
        QVERIFY(a.prefixes.isEmpty());
        QCOMPARE(a.settings.value("icon"), QStringLiteral("a2.png"));
        QCOMPARE(a.settings.value("extra"), QStringLiteral("1"));
        QCOMPARE(a.settings.value("folder"), QStringLiteral("z"));
        QCOMPARE(list.at(1).prefixes, QStringList{"bb_"});
        QVERIFY(list.at(1).folders.isEmpty());
        QVERIFY(list.at(1).title.isEmpty());
    }

    void linesAndSections_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QString>("title");      // of the first category
        QTest::addColumn<QStringList>("folders"); // of the first category

        // A section needs a folder or a prefix to stay in the list: [t] has only a title and goes,
        // while [b] in the test above stays with a prefix alone.
        QTest::newRow("title only is dropped") << QByteArray("[t]\ntitle=T\n[f]\nfolder=f\n") << QStringList{"f"}
                                               << "" << QStringList{"/c/f"};
        QTest::newRow("blank section name ignores its lines")
            << QByteArray("[  ]\nfolder=lost\n[k]\nfolder=kept\n") << QStringList{"k"} << "" << QStringList{"/c/kept"};
        QTest::newRow("lines before the first section") << QByteArray("folder=lost\n[k]\nfolder=kept\n")
                                                        << QStringList{"k"} << "" << QStringList{"/c/kept"};
        QTest::newRow("empty parts and blanks") << QByteArray("[s]\nfolder = , ,  one  ,,\n") << QStringList{"s"} << ""
                                                << QStringList{"/c/one"};
        QTest::newRow("value keeps later equals signs")
            << QByteArray("[s]\ntitle = a=b=c\nfolder=f\n") << QStringList{"s"} << "a=b=c" << QStringList{"/c/f"};
        // Neither line yields a setting, the first having no key and the second no equals sign,
        // but reading goes on to the folder below them.
        QTest::newRow("line starting with equals, line without")
            << QByteArray("[s]\n=x\nnothing here\nfolder=f\n") << QStringList{"s"} << "" << QStringList{"/c/f"};
        // The name ends at the first closing bracket and is trimmed, so " s " becomes "s" and the
        // later [x] opens no section.
        QTest::newRow("text after the bracket") << QByteArray("[ s ] ignored [x]\nfolder=f\n") << QStringList{"s"} << ""
                                                << QStringList{"/c/f"};
        QTest::newRow("no closing bracket") << QByteArray("[open\nfolder=f\n") << QStringList{"open"} << ""
                                            << QStringList{"/c/f"};
        QTest::newRow("second title wins") << QByteArray("[s]\ntitle=one\ntitle=two\nfolder=f\n") << QStringList{"s"}
                                           << "two" << QStringList{"/c/f"};
        QTest::newRow("later section without title keeps it")
            << QByteArray("[s]\ntitle=one\nfolder=f\n[s]\ntitle=\nfolder=g\n") << QStringList{"s"} << "one"
            << QStringList{"/c/f", "/c/g"};
        QTest::newRow("comments are whole lines") << QByteArray("# c\n; c\n[s]\n  # c\ntitle = a ; b\nfolder=f\n")
                                                  << QStringList{"s"} << "a ; b" << QStringList{"/c/f"};
        // [S] is a category of its own, and its prefix is what keeps it, since "Folder" does not
        // count as the folder key.
        QTest::newRow("case-sensitive ids and keys")
            << QByteArray("[s]\nfolder=f\n[S]\nFolder=g\nprefix=p\n") << QStringList{"s", "S"} << ""
            << QStringList{"/c/f"};
        // The mark stands before the bracket, so unless it is skipped the first line does not
        // begin with "[". A carriage return left in place would show at the end of "T" and "/c/f".
        QTest::newRow("carriage returns and a byte-order mark")
            << QByteArray("\xEF\xBB\xBF[s]\r\ntitle=T\r\nfolder=f\r\n") << QStringList{"s"} << "T" << QStringList{"/c/f"};
        // Folders must stay below the ini file's folder.
        QTest::newRow("climbing and absolute folders are dropped")
            << QByteArray("[s]\nfolder=ok, .., ../up, a/../../b, /etc, \\\\srv, :/res/x, a\\\\..\\\\b, ..hidden, x/y\n")
            << QStringList{"s"} << "" << QStringList{"/c/ok", "/c/..hidden", "/c/x/y"};
        QTest::newRow("a section left with no folder is dropped")
            << QByteArray("[bad]\nfolder=../x\n[good]\nfolder=g\n") << QStringList{"good"} << ""
            << QStringList{"/c/g"};
        QTest::newRow("empty file") << QByteArray() << QStringList{} << "" << QStringList{};
    }

    void linesAndSections()
    {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, ids);
        QFETCH(QString, title);
        QFETCH(QStringList, folders);
        const QList<CategoryInfo> list = parse(text);
        // The local variable hides the helper function of the same name, hence the leading "::".
        // An empty list has no first entry, so the "empty file" row checks ids alone.
        QCOMPARE(::ids(list), ids);
        if (!list.isEmpty()) {
            QCOMPARE(list.first().title, title);
            QCOMPARE(list.first().folders, folders);
        }
    }

    void loadsBundleFolders()
    {
        const QString folder = mRoot + QStringLiteral("/res/stickers");
        QVERIFY(LvTest::writeFile(folder + "/category.ini", "[animals]\ntitle=Animals\nfolder=cats,dogs\n"));
        // The ":/res" path resolves to the folder under mRoot, and the results carry that real
        // path. The folders cats and dogs are listed although they were never created.
        const QList<CategoryInfo> list = CategoryInfo::load(QStringLiteral(":/res/stickers"));
        QCOMPARE(list.size(), 1);
        QCOMPARE(list.first().path, folder);
        QCOMPARE(list.first().folders, (QStringList{folder + "/cats", folder + "/dogs"}));
        QVERIFY(CategoryInfo::load(QStringLiteral(":/res/nothing")).isEmpty());
    }

    void foldersReachedThroughLinksStayInside()
    {
        // A bundle folder whose entries are links: one to a folder beside it, one out
        // of the bundle's folder to a folder the user has elsewhere.
        const QString folder = mRoot + QStringLiteral("/res/linked");
        QTemporaryDir elsewhere;
        QVERIFY(QDir().mkpath(folder + "/cats"));
        QVERIFY(QFile::link(folder + "/cats", folder + "/kittens"));
        QVERIFY(QFile::link(elsewhere.path(), folder + "/outside"));
        QVERIFY(QFile::link(elsewhere.path(), folder + "/cats/deeper"));
        QVERIFY(LvTest::writeFile(folder + "/category.ini",
                                  "[a]\nfolder = cats, kittens, outside, cats/deeper, outside/x\n"));
        const QList<CategoryInfo> list = CategoryInfo::load(QStringLiteral(":/res/linked"));
        QCOMPARE(list.size(), 1);
        // An entry is judged by where its link leads but listed under its own name: kittens points
        // at cats and stays as "/kittens", while cats/deeper starts inside the folder, leads out
        // of it and is dropped.
        QCOMPARE(list.first().folders, (QStringList{folder + "/cats", folder + "/kittens"}));
        QCOMPARE(CategoryInfo::entryPath(folder, "outside/photo.png"), QString());
        QCOMPARE(CategoryInfo::entryPath(folder, "kittens/photo.png"), folder + "/kittens/photo.png");
    }

    void refusesFilesOverOneMebibyte()
    {
        const QString folder = mRoot + QStringLiteral("/res/big");
        QByteArray text("[s]\nfolder=f\n");
        const QByteArray padding = "# " + QByteArray(78, 'x') + "\n";
        // The text starts at 13 bytes and grows by comment lines of 81 bytes, so it stops 0 to 80
        // bytes short of the limit.
        while (text.size() + padding.size() <= CategoryInfo::kMaxFileSize)
            text += padding;
        QVERIFY(LvTest::writeFile(folder + "/category.ini", text));
        QCOMPARE(CategoryInfo::load(QStringLiteral(":/res/big")).size(), 1);
        // Between 1 and 81 newlines bring the text to one byte over the limit. Blank lines add no
        // content, so size alone separates the refused file from the accepted one.
        text += QByteArray(int(CategoryInfo::kMaxFileSize - text.size() + 1), '\n');
        QCOMPARE(text.size(), int(CategoryInfo::kMaxFileSize) + 1);
        QVERIFY(LvTest::writeFile(folder + "/category.ini", text));
        QVERIFY(CategoryInfo::load(QStringLiteral(":/res/big")).isEmpty());
    }

    void mergesContentPacks()
    {
        const QString packs = mRoot + QStringLiteral("/res/iap-contents");
        QVERIFY(LvTest::writeFile(packs + "/packone/category.ini",
                                  "[love]\ntitle=Love\nfolder=hearts\n[fun]\nprefix=fun_\n"));
        QVERIFY(LvTest::writeFile(packs + "/packtwo/category.ini", "[love]\ntitle=More love\nfolder=roses\nprefix=r_\n"));
        const QList<CategoryInfo> list =
            CategoryInfo::loadProduct({QStringLiteral("PackOne"), QStringLiteral("missing"), QStringLiteral("PACKTWO")});
        // Both packs define [love], which becomes one entry at the place of the first. The later
        // title wins, path stays that of packone, and each folder is resolved against the pack
        // that named it. The missing pack adds nothing and does not stop the one after it.
        QCOMPARE(ids(list), (QStringList{"love", "fun"}));
        const CategoryInfo &love = list.first();
        QCOMPARE(love.title, QStringLiteral("More love"));
        QCOMPARE(love.path, packs + "/packone");
        QCOMPARE(love.folders, (QStringList{packs + "/packone/hearts", packs + "/packtwo/roses"}));
        QCOMPARE(love.prefixes, QStringList{"r_"});
        QVERIFY(CategoryInfo::loadProduct({QStringLiteral("missing")}).isEmpty());
    }
};

LV_TEST_CLASS(TstCategoryInfo)
#include "tst_categoryinfo.moc"
