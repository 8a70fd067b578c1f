// View styles: the icon style's keys, the background scheme file read from a
// resource folder of the test's own (its line rules, colours and limits), the
// choice between the saved scheme, the theme's default and the first one, and the
// chooser of schemes.
#include "LvTest.h"

#include "BackgroundStyleWidget.h"
#include "CoResource.h"
#include "StyleResource.h"

#include <QGridLayout>
#include <QToolButton>

using StyleResource::BackgroundStyle;
using StyleResource::IconStyle;

namespace {

// Scheme texts are written into a temporary resource folder, read back through BackgroundStyle,
// and compared with what the line rules, limits and theme defaults should give. schemesOf is the
// usual way in: it replaces the scheme file, drops the list kept from the last read and returns a
// fresh one. That list, the resource path and the current theme are static state shared by the
// test functions, so a test that needs certain schemes sets them up first. The icon style test
// needs no files, and the last test drives the chooser widget with generated schemes.
QStringList ids(const QList<BackgroundStyle> &list)
{
    QStringList result;
    for (const BackgroundStyle &style : list)
        result << style.id;
    return result;
}

} // namespace

// Qt Test calls the private slots in the order they are declared, between initTestCase and
// cleanupTestCase. schemesOf and writeThemes stay outside that section so that they are not run as
// tests.
class TstStyleResource : public QObject
{
    Q_OBJECT

    QTemporaryDir mHolder;
    // Set by initTestCase; empty before that, so no path may be built from it earlier.
    QString mRoot;

    // Makes text the scheme file of the resource folder and reads it.
    QList<BackgroundStyle> schemesOf(const QByteArray &text)
    {
        // QVERIFY returns without a value when it fails, which a function returning a list cannot
        // do, hence the lambda. A failed write is recorded as a failure, but the reading below
        // still goes on.
        [&] { QVERIFY(LvTest::writeFile(mRoot + "/res/styles/backgroundstyle.ini", text)); }();
        BackgroundStyle::resetList();
        return BackgroundStyle::list();
    }

    // The two themes differ on purpose: basic has a grid default that exists in the restore test
    // and a full-view default, gone, that never does, while night has only a grid default.
    void writeThemes()
    {
        QVERIFY(LvTest::writeFile(mRoot + "/res/themes/themes.ini",
                                  "[basic]\ngridBackgroundStyle=sand\nfullBackgroundStyle=gone\n"
                                  "[night]\ngridBackgroundStyle=ink\n"));
        QVERIFY(QDir().mkpath(mRoot + "/res/themes/basic"));
        QVERIFY(QDir().mkpath(mRoot + "/res/themes/night"));
        CoResource::setResourcePath(mRoot);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The root must be known before writeThemes, which builds its paths from it.
        mRoot = LvTest::newTempDir(mHolder);
        writeThemes();
    }

    void cleanupTestCase()
    {
        // Path and list are static and outlive this object, so both are reset here.
        CoResource::setResourcePath(QString());
        BackgroundStyle::resetList();
    }

    void iconStyleKeys()
    {
        const IconStyle defaults;
        QVERIFY(defaults.spacing);
        QVERIFY(defaults.numbering);
        QVERIFY(!defaults.frame && !defaults.rotate && !defaults.fill && !defaults.filename && !defaults.gpsbadge);

        IconStyle style;
        // An empty map is valid input and leaves a fresh style at its defaults.
        style.restore({});
        QVERIFY(style == defaults);
        style.restore({{"frame", true}});
        IconStyle expected;
        expected.frame = true;
        QVERIFY(style == expected);

        // Every field has its own key, and restore reads back what save wrote.
        IconStyle all;
        // Each field gets the opposite of its default, so one that save or restore left out would
        // show up in the comparison.
        all.frame = all.rotate = all.fill = all.filename = all.gpsbadge = true;
        all.spacing = all.numbering = false;
        const QMap<QString, QVariant> saved = all.save();
        // QMap hands out its keys sorted, so the expected names are in alphabetical order.
        QCOMPARE(saved.keys(),
                 QStringList({"filename", "fill", "frame", "gpsbadge", "numbering", "rotate", "spacing"}));
        IconStyle back;
        back.restore(saved);
        QVERIFY(back == all);
        // A key missing from the map goes back to its default instead of keeping the old value:
        // numbering was false and becomes true, frame was true and becomes false. The unknown key
        // has no effect.
        back.restore({{"spacing", false}, {"unknown", true}});
        QVERIFY(!back.spacing && back.numbering && !back.frame);
    }

    // One text holds all the line rules, so the order of its lines matters. The first colour
    // belongs to no section, and [empty] has only a comment and makes no scheme. The name in "[
    // plain ]" is trimmed and the words after the bracket are ignored.
    void lineRules()
    {
        const QList<BackgroundStyle> list = schemesOf("color=#ff0000\n"            // before any section
                                                      "; a comment\n"
                                                      "[empty]\n"
                                                      "# only a comment\n"
                                                      "  [ plain ]  trailing words\n"
                                                      "css=background-color: #123456;\n"
                                                      "color=#ffffff\n"
                                                      "[blanks]\n"
                                                      "color = #ffffff\n"
                                                      "=#00ff00\n"
                                                      "no equals sign\n"
                                                      "frameColor=#111111\n"
                                                      "frameColor=#222222\n"
                                                      "[open\n"
                                                      "hoverColor=#333333\n"
                                                      "[plain]\n"
                                                      "color=#010101\r\n");
        // A repeated section name is not merged, so plain appears twice, and "[open" counts as a
        // section even without its closing bracket.
        QCOMPARE(ids(list), QStringList({"plain", "blanks", "open", "plain"}));

        const BackgroundStyle &plain = list.at(0);
        // The value runs to the end of the line, with its colon, blank and semicolon kept.
        QCOMPARE(plain.css, QStringLiteral("background-color: #123456;"));
        QCOMPARE(plain.color, QColor(Qt::white));
        // Every other colour at its default.
        QCOMPARE(plain.frameColor, QColor("#c0c0c0"));
        QCOMPARE(plain.selectionFrameColor, QColor("#3875d7"));
        QCOMPARE(plain.selectionColor, QColor("#ffffff"));
        QCOMPARE(plain.selectionBackgroundColor, QColor("#2c59d7"));
        QCOMPARE(plain.hoverColor, QColor("#000000"));
        QCOMPARE(plain.hoverBackgroundColor, QColor(255, 255, 255, 196));

        // "color " with its blank is another key; the later frameColor wins.
        const BackgroundStyle &blanks = list.at(1);
        QCOMPARE(blanks.color, QColor("#000000"));
        QCOMPARE(blanks.frameColor, QColor("#222222"));
        QVERIFY(blanks.css.isEmpty());
        QCOMPARE(list.at(2).hoverColor, QColor("#333333"));
        // The carriage return at the end of the line does not become part of the colour.
        QCOMPARE(list.at(3).color, QColor("#010101"));

        // The constructor by id takes the first scheme of that id, an unknown id the first scheme.
        QCOMPARE(BackgroundStyle("plain").css, plain.css);
        QCOMPARE(BackgroundStyle("open").hoverColor, QColor("#333333"));
        QCOMPARE(BackgroundStyle("nothing").id, QStringLiteral("plain"));
        QCOMPARE(BackgroundStyle().id, QStringLiteral("plain"));
    }

    // An invalid QColor in the second column means that the text must not be taken as a colour.
    // Blanks may stand around the opening bracket, after a comma and before the closing bracket,
    // but not before a comma.
    void colours_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QColor>("color");
        QTest::newRow("rgba with blanks") << "rgba(0, 0, 0, 128)" << QColor(0, 0, 0, 128);
        QTest::newRow("rgba without blanks") << "rgba(0,0,0,128)" << QColor(0, 0, 0, 128);
        QTest::newRow("rgba with more blanks") << "rgba  (  10,  20,   30,  40  )" << QColor(10, 20, 30, 40);
        QTest::newRow("rgba inside other text") << "xx rgba(1, 2, 3, 4); yy" << QColor(1, 2, 3, 4);
        QTest::newRow("hexadecimal") << "#3875d7" << QColor(0x38, 0x75, 0xd7);
        QTest::newRow("name") << "darkred" << QColor(0x8b, 0, 0);
        QTest::newRow("unknown name") << "nonsense" << QColor();
        QTest::newRow("blank before a comma") << "rgba(1 , 2, 3, 4)" << QColor();
        QTest::newRow("channel above 255") << "rgba(300, 0, 0, 255)" << QColor();
        // The number does not fit into 32 bits, so it has to be refused without wrapping round to
        // some valid channel.
        QTest::newRow("channel too long") << "rgba(99999999999999, 0, 0, 255)" << QColor();
        QTest::newRow("empty") << "" << QColor();
    }

    void colours()
    {
        QFETCH(QString, value);
        QFETCH(QColor, color);
        const QList<BackgroundStyle> list = schemesOf("[s]\nselectionColor=" + value.toUtf8() + "\n");
        QCOMPARE(list.size(), 1);
        // A value that cannot be read replaces the default: selectionColor is #ffffff when its key
        // is missing, but invalid here, even for an empty value.
        QCOMPARE(list.first().selectionColor.isValid(), color.isValid());
        if (color.isValid())
            QCOMPARE(list.first().selectionColor.rgba(), color.rgba());
    }

    // None of these texts yields a usable scheme, each for another reason. The line "# c=d" is a
    // comment despite its equals sign, so [b] stays without keys, and "[ ]" has an empty name once
    // trimmed.
    void fallbackScheme_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("keys before a section") << QByteArray("color=#ffffff\ncss=x\n");
        QTest::newRow("sections without keys") << QByteArray("[a]\n[b]\n# c=d\n");
        QTest::newRow("section without a name") << QByteArray("[ ]\ncolor=#ffffff\n");
        QTest::newRow("empty file") << QByteArray();
        // The scheme at the top would be valid by itself; its 20 bytes and the 262144 that follow
        // put the file over the limit, and then nothing of it is used.
        QTest::newRow("larger than 256 KiB") << QByteArray("[big]\ncolor=#ffffff\n") + QByteArray(256 * 1024, '#');
    }

    void fallbackScheme()
    {
        QFETCH(QByteArray, text);
        const QList<BackgroundStyle> list = schemesOf(text);
        QCOMPARE(ids(list), QStringList({"white"}));
        // Black is the built-in colour, whereas the texts above that set one say #ffffff, so
        // nothing of them has leaked into the fallback.
        QCOMPARE(list.first().color, QColor("#000000"));
        QCOMPARE(list.first().frameColor, QColor("#c0c0c0"));
    }

    void missingFileGivesWhite()
    {
        // The result is not looked at, since a file that was not there serves equally well.
        QFile::remove(mRoot + "/res/styles/backgroundstyle.ini");
        BackgroundStyle::resetList();
        QCOMPARE(ids(BackgroundStyle::list()), QStringList({"white"}));
    }

    // The 300 sections take only about 6 KB, so the limit on the count is what cuts the list, not
    // the one on file size. The first 256 stay, s0 to s255.
    void atMost256Schemes()
    {
        QByteArray text;
        for (int i = 0; i < 300; ++i)
            text += "[s" + QByteArray::number(i) + "]\ncolor=#ffffff\n";
        const QList<BackgroundStyle> list = schemesOf(text);
        QCOMPARE(list.size(), 256);
        QCOMPARE(list.last().id, QStringLiteral("s255"));
    }

    void listIsReadOnceUntilReset()
    {
        schemesOf("[one]\ncolor=#ffffff\n");
        // Written directly because schemesOf would also reset the list, and the point is that a
        // changed file goes unnoticed until then.
        QVERIFY(LvTest::writeFile(mRoot + "/res/styles/backgroundstyle.ini", "[two]\ncolor=#ffffff\n"));
        QCOMPARE(ids(BackgroundStyle::list()), QStringList({"one"}));
        BackgroundStyle::resetList();
        QCOMPARE(ids(BackgroundStyle::list()), QStringList({"two"}));
    }

    void restorePrefersSavedThenThemeThenFirst()
    {
        // Each scheme has its own colour, which shows that restore takes over the whole scheme and
        // not just its id. No theme names first, so getting it means the last fallback was
        // reached.
        schemesOf("[first]\ncolor=#010101\n[sand]\ncolor=#020202\n[ink]\ncolor=#030303\n[chosen]\ncolor=#040404\n");
        QVERIFY(CoResource::setTheme("basic"));

        BackgroundStyle style(QStringLiteral("ink"));
        QMap<QString, QVariant> map;
        // save files the id under the name of the current theme, changes the map it is given and
        // returns the same content.
        const QMap<QString, QVariant> returned = BackgroundStyle(QStringLiteral("chosen")).save(map);
        QCOMPARE(map.value("basic").toString(), QStringLiteral("chosen"));
        QCOMPARE(returned, map);

        style.restore("gridBackgroundStyle", map);
        QCOMPARE(style.id, QStringLiteral("chosen"));
        QCOMPARE(style.color, QColor("#040404"));

        // Another theme's choice does not count; the theme's default does.
        style.restore("gridBackgroundStyle", {{"night", "chosen"}});
        QCOMPARE(style.id, QStringLiteral("sand"));
        QCOMPARE(style.color, QColor("#020202"));
        // A saved id that no longer exists falls back to the theme's default.
        style.restore("gridBackgroundStyle", {{"basic", "vanished"}});
        QCOMPARE(style.id, QStringLiteral("sand"));
        // A default that names no scheme, or no default: the first scheme.
        style.restore("fullBackgroundStyle", {});
        QCOMPARE(style.id, QStringLiteral("first"));
        style.restore("loupeBackgroundStyle", {});
        QCOMPARE(style.id, QStringLiteral("first"));

        QVERIFY(CoResource::setTheme("night"));
        // The choice saved for basic is passed over under night, whose own default is ink. With a
        // night entry added, that entry wins over the default.
        style.restore("gridBackgroundStyle", {{"basic", "chosen"}});
        QCOMPARE(style.id, QStringLiteral("ink"));
        style.restore("gridBackgroundStyle", {{"basic", "chosen"}, {"night", "sand"}});
        QCOMPARE(style.id, QStringLiteral("sand"));
        // The theme is static as well, so it is put back.
        QVERIFY(CoResource::setTheme("basic"));
    }

    void chooserRowsAndChoice()
    {
        QByteArray text;
        // The number becomes a six-digit hexadecimal colour padded with zeros: i = 11 gives 220,
        // hence c11 with #0000dc.
        for (int i = 0; i < 12; ++i)
            text += QStringLiteral("[c%1]\ncss=background-color: #%2;\n").arg(i).arg(i * 20, 6, 16, QLatin1Char('0')).toUtf8();
        schemesOf(text);
        BackgroundStyleWidget chooser;
        auto *grid = qobject_cast<QGridLayout *>(chooser.layout());
        QVERIFY(grid);
        QCOMPARE(grid->rowCount(), 3);
        // Twelve swatches at five to a row fill two rows and leave two for the third.
        const int perRow[3] = {5, 5, 2};
        int index = 0;
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 5; ++column) {
                QLayoutItem *item = grid->itemAtPosition(row, column);
                // An empty cell has no layout item, so columns 2 to 4 of the last row must give
                // null.
                QCOMPARE(item != nullptr, column < perRow[row]);
                if (item) {
                    // The swatch carries its scheme's id as a property, and index counts filled
                    // cells only, row by row from the left.
                    QCOMPARE(item->widget()->property("_id").toString(), QStringLiteral("c%1").arg(index));
                    QVERIFY(item->widget()->styleSheet().contains(QStringLiteral("background-color: #")));
                    ++index;
                }
            }
        }
        const QList<QToolButton *> buttons = chooser.findChildren<QToolButton *>();
        QCOMPARE(buttons.size(), 12);
        QCOMPARE(chooser.backgroundStyle().id, QStringLiteral("c0"));

        QSignalSpy changed(&chooser, &BackgroundStyleWidget::backgroundStyleChanged);
        chooser.setBackgroundStyle(BackgroundStyle(QStringLiteral("c7")));
        // A choice set from code is silent; only the click further down reports a change.
        QVERIFY(changed.isEmpty());
        QCOMPARE(chooser.backgroundStyle().id, QStringLiteral("c7"));
        // An id that no swatch carries keeps the choice.
        BackgroundStyle stranger(QStringLiteral("c3"));
        stranger.id = QStringLiteral("elsewhere");
        chooser.setBackgroundStyle(stranger);
        QCOMPARE(chooser.backgroundStyle().id, QStringLiteral("c7"));

        chooser.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chooser));
        // Row 2, column 1 is index 2 * 5 + 1 = 11, counted from zero.
        QToolButton *eleventh = qobject_cast<QToolButton *>(grid->itemAtPosition(2, 1)->widget());
        QTest::mouseClick(eleventh, Qt::LeftButton);
        // Exactly one signal for the click, and none left over from the two calls above.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().first().value<BackgroundStyle>().id, QStringLiteral("c11"));
        QCOMPARE(chooser.backgroundStyle().id, QStringLiteral("c11"));
    }
};

LV_TEST_CLASS(TstStyleResource)
#include "tst_styleresource.moc"
