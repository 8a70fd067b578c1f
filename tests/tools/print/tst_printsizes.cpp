// The paper-photo size list of the Print tab: the line grammar, the bounds on
// outside files, and the list the panel offers from the resource folder.
#include "LvTest.h"

#include "CoResource.h"
#include "PrintControlFrame.h"
#include "PrintSizePreset.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

namespace {

// The presets of text as "name|width|height" lines, for comparing whole lists.
QStringList printSizesShown(const QList<PrintSizePreset> &presets)
{
    // Numbers are written in their shortest form, so 89 mm shows as "89" and 35.5 mm as "35.5",
    // and the expected strings must be written the same way.
    QStringList shown;
    for (const PrintSizePreset &preset : presets)
        shown << QStringLiteral("%1|%2|%3").arg(preset.name).arg(preset.size.width()).arg(preset.size.height());
    return shown;
}

} // namespace

// Most checks feed text straight to the parser; the last two go through the panel's own loading,
// first from the bundle and then from a folder.
class TstPrintSizes : public QObject
{
    Q_OBJECT

    QTemporaryDir mTemp;
    QString mDir;

private Q_SLOTS:
    void initTestCase()
    {
        mDir = LvTest::newTempDir(mTemp);
        // Must come before the tests, because bundleListIsValid() reads its list from this bundle.
        QVERIFY(CoResource::loadBinaryResource(CoResource::defaultBundlePath()));
    }
    // The resource folder is set for the whole process, so the one chosen by
    // resourceFolderReplacesTheList() must not outlive that test.
    void cleanup() { CoResource::setResourcePath(QString()); }

    void lines_data()
    {
        // A line reads width,height=name, in millimetres. A line that breaks the grammar yields an
        // empty list and no error.
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("named size") << QByteArray("89,127=3.5 x 5 in") << QStringList{"3.5 x 5 in|89|127"};
        QTest::newRow("spaces around") << QByteArray("  102 , 152 =  4 x 6 in  ") << QStringList{"4 x 6 in|102|152"};
        QTest::newRow("decimals") << QByteArray("35.5,45.25=P") << QStringList{"P|35.5|45.25"};
        QTest::newRow("blank") << QByteArray("   ") << QStringList{};
        QTest::newRow("hash comment") << QByteArray("#89,127=x") << QStringList{};
        QTest::newRow("semicolon comment") << QByteArray(";89,127=x") << QStringList{};
        QTest::newRow("equals first") << QByteArray("=x") << QStringList{};
        QTest::newRow("no equals") << QByteArray("89,127") << QStringList{};
        QTest::newRow("section") << QByteArray("[sizes]") << QStringList{};
        QTest::newRow("one number") << QByteArray("89=x") << QStringList{};
        QTest::newRow("three numbers") << QByteArray("89,127,5=x") << QStringList{};
        QTest::newRow("empty side") << QByteArray("89,=x") << QStringList{};
        // An empty name is kept, while an empty side drops the line.
        QTest::newRow("empty name") << QByteArray("10,15=") << QStringList{"|10|15"};
        QTest::newRow("not numbers") << QByteArray("a,b=x") << QStringList{};
        QTest::newRow("zero side") << QByteArray("0,5=x") << QStringList{};
        QTest::newRow("negative side") << QByteArray("-5,5=x") << QStringList{};
        QTest::newRow("side over 1000 mm") << QByteArray("5,2000=x") << QStringList{};
        // The upper bound is included: a side must be above 0 and at most 1000.
        QTest::newRow("1000 mm kept") << QByteArray("1000,1000=big") << QStringList{"big|1000|1000"};
        // Text such as inf and nan can convert to a floating-point number, so the range check has
        // to stop it. Every ordered comparison with nan is false, so a test for "too small or too
        // large" alone would let it through.
        QTest::newRow("infinite") << QByteArray("inf,5=x") << QStringList{};
        QTest::newRow("not a number") << QByteArray("nan,5=x") << QStringList{};
        // A decimal comma makes three fields, so the line is dropped instead of being read as 35 x
        // 5.
        QTest::newRow("comma decimal") << QByteArray("35,5,45=x") << QStringList{};
        // The first equals sign ends the size; later ones, and commas after it, belong to the
        // name.
        QTest::newRow("name with = and ,") << QByteArray("50,70=a=b, c") << QStringList{"a=b, c|50|70"};
        QTest::newRow("UTF-8 name") << QByteArray("50,70=Pass \xc3\xa9t\xc3\xa9") << QStringList{QString::fromUtf8("Pass \xc3\xa9t\xc3\xa9|50|70")};
    }
    void lines()
    {
        QFETCH(QByteArray, line);
        QFETCH(QStringList, expected);
        QCOMPARE(printSizesShown(PrintSizePreset::parse(line)), expected);
        // The same line amid others, with Windows line ends.
        const QByteArray file = "# sizes\r\n40,50=first\r\n" + line + "\r\n60,90=last\r\n";
        // A rejected line must neither stop the parser nor affect its neighbours, and the carriage
        // return must not end up in a name.
        QCOMPARE(printSizesShown(PrintSizePreset::parse(file)),
                 QStringList{"first|40|50"} + expected + QStringList{"last|60|90"});
    }

    void fileOrderDuplicatesAndBounds()
    {
        // The list keeps the order of the file and its repeats; nothing is sorted or merged.
        QCOMPARE(printSizesShown(PrintSizePreset::parse("20,30=b\n10,15=a\n20,30=b\n")),
                 (QStringList{"b|20|30", "a|10|15", "b|20|30"}));

        // A line of 1,001 characters is skipped; one of 1,000 is read.
        const QByteArray head = "10,15=";
        // The limit counts the whole line, size included: the head has 6 characters, so 995 more
        // make 1,001.
        QByteArray longLine = head + QByteArray(1001 - head.size(), 'n');
        QByteArray edgeLine = head + QByteArray(1000 - head.size(), 'n');
        QCOMPARE(PrintSizePreset::parse(longLine).size(), 0);
        QCOMPARE(PrintSizePreset::parse(edgeLine).size(), 1);

        // At most 500 presets, the first 500 of the file.
        QByteArray many;
        // The widths run from 2 to 601, all within the allowed range, so only the limit on the
        // count can drop lines.
        for (int i = 1; i <= 600; ++i)
            many += QByteArray::number(i % 999 + 1) + ",20=s" + QByteArray::number(i) + "\n";
        const QList<PrintSizePreset> read = PrintSizePreset::parse(many);
        QCOMPARE(read.size(), 500);
        QCOMPARE(read.first().name, QStringLiteral("s1"));
        QCOMPARE(read.last().name, QStringLiteral("s500"));
    }

    void bundleListIsValid()
    {
        const QList<PrintSizePreset> presets = PrintControlFrame::loadSizeList();
        QVERIFY(presets.size() >= 10);
        QStringList names;
        for (const PrintSizePreset &preset : presets)
            names << preset.name;
        QVERIFY(names.contains(QStringLiteral("4 x 6 in")));
        QVERIFY(names.contains(QStringLiteral("10 x 15 cm")));
        // 4 x 6 in is 101.6 x 152.4 mm, printed on 102 x 152 paper.
        const PrintSizePreset fourBySix = presets.at(names.indexOf(QStringLiteral("4 x 6 in")));
        // The tolerance of 1 mm admits the rounded paper size, which is 0.4 mm off on each side.
        QVERIFY(qAbs(fourBySix.size.width() - 101.6) < 1.0);
        QVERIFY(qAbs(fourBySix.size.height() - 152.4) < 1.0);
    }

    void resourceFolderReplacesTheList()
    {
        CoResource::setResourcePath(mDir);
        const QString path = CoResource::path(QStringLiteral(":/res/data/printsize.ini"));
        // The file must be missing at first: a folder without a list gives an empty list and
        // doesn't fall back on the bundle's.
        QFile::remove(path);
        QVERIFY(PrintControlFrame::loadSizeList().isEmpty());
        QDir().mkpath(QFileInfo(path).absolutePath());
        // The list is read anew at each call, so the file written now takes effect at once. The
        // 0,0 line is dropped like any other bad size, leaving one preset.
        QVERIFY(LvTest::writeFile(path, "7,9=tiny\n0,0=zero\n"));
        QCOMPARE(printSizesShown(PrintControlFrame::loadSizeList()), QStringList{"tiny|7|9"});
    }
};

LV_TEST_CLASS(TstPrintSizes)
#include "tst_printsizes.moc"
