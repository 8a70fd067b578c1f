/*
 * Builds a small resource folder with themes, images and languages, and checks how CoResource
 * lists and selects themes, finds images and rewrites style sheets. The resource root, scale
 * factor, current theme and language are shared by the whole process. For that reason init()
 * restores the first three before each test, and the tests that depend on the language load it
 * themselves. Style sheets are followed through two stages, reading the CSS and filling in
 * definitions, and then through the call that joins several sheets on a widget.
 */
#include "LvTest.h"

#include "CoConfig.h"
#include "CoLanguage.h"
#include "CoResource.h"

// Themes and style sheets over an external resource folder built by the test.
class TstTheme : public QObject
{
    Q_OBJECT

    QTemporaryDir mDir;
    QString mRoot;
    // Ends in a slash, unlike mRoot, so names are appended to it directly.
    QString mThemes;

private Q_SLOTS:
    void initTestCase()
    {
        mRoot = LvTest::newTempDir(mDir);
        mThemes = mRoot + "/res/themes/";
        // Each odd line stands for one rule of the parser. Properties before the first section are
        // ignored, blanks inside the brackets are trimmed, lines without a key or an equals sign
        // are skipped, and a header without its closing bracket still opens a section.
        QVERIFY(LvTest::writeFile(mThemes + "themes.ini",
                  "# comment\n"
                  "before=ignored\n"
                  "[ basic ]\n"
                  "gridBackgroundStyle=white\n"
                  "=starts with equals\n"
                  "no equals sign\n"
                  "[empty]\n"
                  "; a section without properties is dropped\n"
                  "[darkgray]\n"
                  "key =a=b\n"
                  "gridBackgroundStyle=gray\n"
                  "gridBackgroundStyle=dark\n"
                  "[open header\n"
                  "x=1\n"));
        // Which theme holds which image decides the results in imagePaths(). The content is a mere
        // "x", as only the presence of the files matters.
        for (const char *name : {"basic/only_basic.png", "basic/both.png", "darkgray/both.png",
                                 "basic/dense.png", "basic/dense@2x.png", "darkgray/dense.png",
                                 "basic/d2.png", "darkgray/d2.png", "darkgray/d2@2x.png"})
            QVERIFY(LvTest::writeFile(mThemes + name, "x"));
        // Languages for the prefix rule.
        QVERIFY(LvTest::writeFile(mRoot + "/res/lang/en.ini", "[x]\ny = z\n"));
        QVERIFY(LvTest::writeFile(mRoot + "/res/lang/pt_br.ini", "[x]\ny = w\n"));
        QVERIFY(LvTest::writeFile(mRoot + "/res/lang/de.ini", "[x]\ny = v\n"));
    }

    void init()
    {
        // The root has to be set before the theme, because setTheme() accepts only names listed
        // under the current root.
        CoResource::setResourcePath(mRoot);
        CoResource::setScaleFactorForTesting(1.0);
        QVERIFY(CoResource::setTheme("basic"));
    }

    void themeListGrammar()
    {
        const QList<CoResourceThemeEntry> list = CoResource::themeList();
        // Four sections are written, but the empty one is dropped.
        QCOMPARE(list.size(), 3);
        QCOMPARE(list.at(0).name, QStringLiteral("basic"));
        QCOMPARE(list.at(0).path, mThemes + "basic");
        QCOMPARE(list.at(0).properties, (QMap<QString, QString>{{"gridBackgroundStyle", "white"}}));
        QCOMPARE(list.at(1).name, QStringLiteral("darkgray"));
        // Keys and values are not trimmed; a later line replaces the value; the
        // split is at the first "=".
        QCOMPARE(list.at(1).properties,
                 (QMap<QString, QString>{{"key ", "a=b"}, {"gridBackgroundStyle", "dark"}}));
        QCOMPARE(list.at(2).name, QStringLiteral("open header"));

        QCOMPARE(CoResource::findTheme("darkgray").name, QStringLiteral("darkgray"));
        // An unknown name gives the basic entry, not an empty one.
        QCOMPARE(CoResource::findTheme("nothing").name, QStringLiteral("basic"));
    }

    void listFallsBackToBasicAndFollowsTheRoot()
    {
        QTemporaryDir other;
        const QString empty = LvTest::newTempDir(other);
        // This folder has no themes.ini, so the list is a single basic entry. Its path is formed
        // from the root even though no such folder exists.
        CoResource::setResourcePath(empty);
        const auto fallback = CoResource::themeList();
        QCOMPARE(fallback.size(), 1);
        QCOMPARE(fallback.at(0).name, QStringLiteral("basic"));
        QCOMPARE(fallback.at(0).path, empty + "/res/themes/basic");
        QVERIFY(fallback.at(0).properties.isEmpty());

        // Without a root the list comes from the registered resources, where the
        // path of each theme is a resource path.
        CoResource::setResourcePath(QString());
        QCOMPARE(CoResource::themeList().at(0).path, QStringLiteral(":/res/themes/basic"));

        CoResource::setResourcePath(mRoot);
        QCOMPARE(CoResource::themeList().size(), 3);
    }

    void selection()
    {
        QVERIFY(!CoResource::setTheme("DarkGray")); // exact comparison
        QCOMPARE(CoResource::theme(), QStringLiteral("basic"));
        // The section is in themes.ini, but without properties it is not listed and so cannot be
        // selected.
        QVERIFY(!CoResource::setTheme("empty"));
        QVERIFY(CoResource::setTheme("darkgray"));
        // A successful selection is also stored, and loadTheme() reads it back from there.
        QCOMPARE(CoConfig::stringValue("System/Theme", QString()), QStringLiteral("darkgray"));

        QVERIFY(CoResource::setTheme("basic"));
        // Written straight to the configuration, past the check in setTheme(), to act as a stored
        // id whose theme has gone.
        CoConfig::setValue("System/Theme", "gone");
        CoResource::loadTheme("darkgray");
        QCOMPARE(CoResource::theme(), QStringLiteral("basic")); // stored id no longer listed
        CoConfig::setValue("System/Theme", "darkgray");
        // A stored id that is listed wins over the argument.
        CoResource::loadTheme("basic");
        QCOMPARE(CoResource::theme(), QStringLiteral("darkgray"));
    }

    void themeName()
    {
        // The display name comes from the language files, so this test uses those of the source
        // tree instead of the small ones made above.
        CoLanguage::setResourcePath(LvTest::sourceDir() + "/resources/res");
        CoLanguage::load("en");
        QVERIFY(CoResource::setTheme("darkgray"));
        QCOMPARE(CoResource::themeName(), QStringLiteral("Dark Gray"));
    }

    void imagePaths_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<double>("scale");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("used");
        // The expected path is relative to the themes folder, and the last column is the theme it
        // was taken from. An image that darkgray lacks is looked for in basic.
        QTest::newRow("only in basic") << "darkgray" << 1.0 << "only_basic.png" << "basic/only_basic.png" << "basic";
        // An image found in neither theme still gives a path, the one in basic, and never an empty
        // string.
        QTest::newRow("nowhere") << "darkgray" << 1.0 << "missing.png" << "basic/missing.png" << "basic";
        QTest::newRow("own image") << "darkgray" << 1.0 << "both.png" << "darkgray/both.png" << "darkgray";
        // The fallback goes one way: darkgray has a dense d2, but basic does not look there.
        QTest::newRow("basic never looks elsewhere") << "basic" << 1.0 << "d2.png" << "basic/d2.png" << "basic";
        QTest::newRow("folder") << "darkgray" << 1.0 << "" << "darkgray" << "darkgray";
        // The theme's own plain image wins over a dense one in basic.
        QTest::newRow("dense only in basic") << "darkgray" << 2.0 << "dense.png" << "darkgray/dense.png" << "darkgray";
        // At scale 2 the @2x file is preferred if the chosen theme has one.
        QTest::newRow("dense in the theme") << "darkgray" << 2.0 << "d2.png" << "darkgray/d2@2x.png" << "darkgray";
        QTest::newRow("dense in basic") << "basic" << 2.0 << "dense.png" << "basic/dense@2x.png" << "basic";
    }
    void imagePaths()
    {
        QFETCH(QString, theme);
        QFETCH(double, scale);
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QFETCH(QString, used);
        QVERIFY(CoResource::setTheme(theme));
        CoResource::setScaleFactorForTesting(scale);
        QString usedTheme;
        QCOMPARE(CoResource::themePath(name, &usedTheme), mThemes + expected);
        QCOMPARE(usedTheme, used);
        // Without the dense rule the plain name is taken from the same theme.
        QString used1x;
        QString plain = expected;
        plain.remove("@2x");
        QCOMPARE(CoResource::themePath1x(name, &used1x), mThemes + plain);
    }

    void imagePathsOfANamedTheme()
    {
        CoResource::setScaleFactorForTesting(2.0);
        QCOMPARE(CoResource::themePath("darkgray", "d2.png"), mThemes + "darkgray/d2@2x.png");
        QCOMPARE(CoResource::themePath("darkgray", "dense.png"), mThemes + "darkgray/dense.png");
        // With the theme named there is no fallback: the path stays in darkgray although the file
        // exists only in basic.
        QCOMPARE(CoResource::themePath("darkgray", "only_basic.png"), mThemes + "darkgray/only_basic.png");
        QCOMPARE(CoResource::themePath("darkgray", ""), mThemes + "darkgray");
        QCOMPARE(CoResource::themePath1x("darkgray", "d2.png"), mThemes + "darkgray/d2.png");
        CoResource::setResourcePath(QString());
        QCOMPARE(CoResource::themePath1x("darkgray", ""), QStringLiteral(":/res/themes/darkgray"));
    }

    void backgroundPattern()
    {
        QPixmap *tile = CoResource::backgroundPattern();
        // Both calls return the same pixmap, so it is shared and not the caller's to delete.
        QCOMPARE(tile, CoResource::backgroundPattern());
        const QImage image = tile->toImage();
        QCOMPARE(image.size(), QSize(4, 4));
        // Each row is the one above moved one pixel to the left, wrapping round, so the tile
        // repeats as diagonal stripes without a seam.
        const char *rows[4] = {"LLDD", "LDDL", "DDLL", "DLLD"};
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 4; ++x) {
                const QRgb expected = rows[y][x] == 'D' ? qRgb(220, 220, 220) : qRgb(239, 239, 239);
                QCOMPARE(image.pixel(x, y), expected);
            }
        }
    }

    // ------------------------------------------------------------ style sheets

    void readCss_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("css");
        QTest::addColumn<QString>("expected"); // "{T}" is the theme folder, "{R}" the root
        // Only the prefix is removed; the property name after it and its value stay.
        QTest::newRow("mac prefix in any case") << "en" << "a { mac-x: 1; MAC-y: 2; Mac-z: 3 }"
                                                << "a { x: 1; y: 2; z: 3 }";
        // The prefix of a language that is not loaded is left in place, here en- under de.
        QTest::newRow("language without region") << "de" << "a { de-x: 1; DE-y: 2; en-z: 3 }"
                                                 << "a { x: 1; y: 2; en-z: 3 }";
        // Only the part before the underscore counts as the prefix: pt_br strips pt- but leaves
        // pt_br- alone.
        QTest::newRow("language with region") << "pt_br" << "a { pt-x: 1; pt_br-y: 2 }"
                                              << "a { x: 1; pt_br-y: 2 }";
        // A reference becomes a quoted full path, found by the same theme lookup as other images.
        // Blanks inside the parentheses are dropped.
        QTest::newRow("image reference") << "en" << "a { image: url(@both.png); b: url(  @only_basic.png ) }"
                                         << "a { image: url(\"{T}basic/both.png\"); b: url(\"{T}basic/only_basic.png\") }";
        QTest::newRow("quoted or capital is no reference")
            << "en" << "a { x: url(\"@both.png\"); y: URL(@both.png); z: url(img.png) }"
            << "a { x: url(\"@both.png\"); y: URL(@both.png); z: url(img.png) }";
        // The leading colon is replaced by the external root. The image need not exist: none is
        // written here.
        QTest::newRow("resource path") << "en" << "a { x: url(:/res/img/a.png) }"
                                       << "a { x: url(\"{R}/res/img/a.png\") }";
        QTest::newRow("stops at the first zero byte") << "en" << QString("a {}") + QChar(0) + "b {}" << "a {}";
    }
    void readCss()
    {
        QFETCH(QString, lang);
        QFETCH(QString, css);
        QFETCH(QString, expected);
        CoLanguage::setResourcePath(mRoot + "/res");
        CoLanguage::load(lang);
        QCOMPARE(CoLanguage::lang(), lang);
        QVERIFY(LvTest::writeFile(mRoot + "/res/test.css", css.toUtf8()));
        // Starts with other text to show that the result replaces it and is not appended.
        QString text = "old";
        QVERIFY(CoResource::readStyleSheetFromCss(":/res/test.css", text));
        expected.replace("{T}", mThemes).replace("{R}", mRoot);
        QCOMPARE(text, expected);
    }

    void unreadableCss()
    {
        QString text = "old";
        QVERIFY(!CoResource::readStyleSheetFromCss(":/res/missing.css", text));
        // A failed read also clears the text, so the old content is not kept.
        QVERIFY(text.isEmpty());
        QVERIFY(LvTest::writeFile(mRoot + "/res/empty.css", ""));
        // An empty file counts as a failure, just like a missing one.
        QVERIFY(!CoResource::readStyleSheetFromCss(":/res/empty.css", text));
    }

    void definitions_data()
    {
        QTest::addColumn<QString>("css");
        QTest::addColumn<QString>("expected");
        // Names match in any case, and a value may refer to another entry: ALIAS leads to TEXT and
        // so to #123.
        QTest::newRow("entries") << "a { color: [[TEXT]]; b: [[text]]; c: [[Alias]] }"
                                 << "a { color: #123; b: #123; c: #123 }";
        // An entry without a value is treated like a missing one, so the placeholder stays visible
        // in the sheet.
        QTest::newRow("missing or empty entries stay") << "a { x: [[NOPE]]; y: [[EMPTY]] }"
                                                       << "a { x: [[NOPE]]; y: [[EMPTY]] }";
        // A placeholder that touches another bracket is not replaced. One space between the two,
        // as in the separated row, is enough for both to be filled in.
        QTest::newRow("back to back") << "[[TEXT]][[TEXT]]" << "[[TEXT]][[TEXT]]";
        QTest::newRow("further bracket") << "[[TEXT]]]" << "[[TEXT]]]";
        QTest::newRow("separated") << "[[TEXT]] [[TEXT]]" << "#123 #123";
        QTest::newRow("theme prefix in any case") << "a { dark-x: 1; DARK-y: [[TEXT]] }" << "a { x: 1; y: #123 }";
        // The entry tagged (mac) takes precedence over the plain one of the same name.
        QTest::newRow("platform entry") << "[[TAGGED]]" << "mine";
        QTest::newRow("comment removed") << "[[COMMENTED]]" << "red";
    }
    void definitions()
    {
        QFETCH(QString, css);
        QFETCH(QString, expected);
        const QString define = mRoot + "/res/themes/darkgray/theme.define";
        QVERIFY(LvTest::writeFile(define,
                  "THEME_PREFIX = dark-\n"
                  "TEXT = #123\n"
                  "ALIAS = [[TEXT]]\n"
                  "EMPTY =\n"
                  "TAGGED = other\n"
                  "TAGGED(mac) = mine\n"
                  "COMMENTED = red /* the warm one */\n"));
        QString text = css;
        // Changes the text in place.
        CoResource::processDefinedCss(define, text);
        QCOMPARE(text, expected);
    }

    void emptyDefinitionsLeaveTheText()
    {
        const QString define = mRoot + "/res/nothing.define";
        QVERIFY(LvTest::writeFile(define, "# only a comment\n"));
        QString text = "a { dark-x: [[TEXT]] }";
        // Without entries there is no theme prefix either, so dark- stays along with the
        // placeholder. A missing file below has the same effect.
        CoResource::processDefinedCss(define, text);
        QCOMPARE(text, QStringLiteral("a { dark-x: [[TEXT]] }"));
        CoResource::processDefinedCss(mRoot + "/res/missing.define", text);
        QCOMPARE(text, QStringLiteral("a { dark-x: [[TEXT]] }"));
    }

    void sheetFromList()
    {
        CoLanguage::setResourcePath(mRoot + "/res");
        CoLanguage::load("en");
        const QString define = mRoot + "/res/list.define";
        QVERIFY(LvTest::writeFile(define, "C = #00ff00\n"));
        QVERIFY(LvTest::writeFile(mRoot + "/res/one.css", "QLabel { color: [[C]]; }"));
        QVERIFY(LvTest::writeFile(mRoot + "/res/two.css", "QPushButton { color: red; }"));
        QVERIFY(LvTest::writeFile(mRoot + "/res/blank.css", ""));

        QWidget widget;
        widget.setStyleSheet("QWidget { color: blue; }");
        // Neither sheet yields any text, one being missing and the other empty, so the call fails
        // and the widget keeps its old style.
        QVERIFY(!CoResource::setStyleSheetFromCssList(&widget, {":/res/none.css", ":/res/blank.css"}, define));
        QCOMPARE(widget.styleSheet(), QStringLiteral("QWidget { color: blue; }"));

        QVERIFY(CoResource::setStyleSheetFromCssList(
            &widget, {":/res/one.css", ":/res/none.css", ":/res/two.css"}, define));
        // Each sheet that was read is preceded by one space, hence the leading one. The missing
        // sheet in the middle is skipped and adds no space of its own.
        QCOMPARE(widget.styleSheet(), QStringLiteral(" QLabel { color: #00ff00; } QPushButton { color: red; }"));
    }
};

LV_TEST_CLASS(TstTheme)
#include "tst_theme.moc"
