/*
 * Tests the pattern button, its popup and the ini catalogue that sorts patterns into groups.
 * initTestCase() builds a small library of one-colour SVGs, and writeCatalogue() swaps the ini
 * file beside them. The catalogue is static state shared by the tests, so those that depend on it
 * reset it first. In the button tests the popup is opened through the button's slot, changed
 * through its widgets, and judged by the patternChanged signals that come back. The last test runs
 * the same classes on the bundled library.
 */
#include "LvTest.h"

#include "CoBrush.h"
#include "CoIconButton.h"
#include "CoPatternButton.h"
#include "CoResource.h"
#include "CoSliderBox.h"
#include "CoImageListWidget_p.h"

#include <QButtonGroup>
#include <QSvgRenderer>

using CoPatternButtonPrivate::Group;
using CoPatternButtonPrivate::PatternIni;
using PatternPopup = CoPatternButtonPrivate::Popup;

namespace {

// A 2:1 picture filled with one colour, so a test can predict both the fitted size and the value
// of a pixel.
QByteArray svgPatternbutton(const char *fill)
{
    return QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 40 20\"><rect width=\"40\" "
                      "height=\"20\" fill=\"")
           + fill + "\"/></svg>";
}

struct Emitted {
    QString pattern;
    double scale;
    QPoint offset;
    int angle;
};

} // namespace

class TstPatternButton : public QObject
{
    Q_OBJECT

    QTemporaryDir mHolder;
    QString mRoot;

    // Replaces the catalogue for one test. The reset has to come before addPath(), because the ini
    // is read once and the earlier groups would otherwise stay. Needs mRoot, which initTestCase()
    // sets.
    void writeCatalogue(const QByteArray &text)
    {
        QVERIFY(LvTest::writeFile(mRoot + "/info.ini", text));
        PatternIni::reset();
        PatternIni::addPath(mRoot);
    }

private Q_SLOTS:
    void initTestCase()
    {
        mRoot = LvTest::newTempDir(mHolder) + "/patterns";
        // The names mix upper and lower case, in the suffix too, and lie in two folders, because
        // matching and listing must cope with both.
        for (const char *name : {"free/ab1.svg", "free/Abc2.svg", "free/abc3.SVG", "free/zz9.svg", "pro/ab5.svg",
                                 "free/A01-2-002.svg"})
            QVERIFY(LvTest::writeFile(mRoot + "/" + name, svgPatternbutton("#ff0000")));
        QVERIFY(LvTest::writeFile(mRoot + "/free/sub/ab7.svg", svgPatternbutton("#00ff00"))); // not listed: a sub-folder
        // These two settings are what an unset or missing pattern falls back to in buttonState().
        CoBrush::setDefaultPatternPath(mRoot);
        CoBrush::setDefaultPattern(mRoot + "/free/A01-2-002.svg");
    }

    void catalogue_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("group"); // empty: ungrouped
        // "Abc2" fits both "ab" and "ABC" when case is ignored, while "ab1" fits only the first.
        // The second section also has spaces around its equals signs.
        const QByteArray two = "[short]\ntitle=Short\nprefix=ab\n[long]\ntitle = Long\nprefix = ABC\n";
        QTest::newRow("longer prefix wins") << two << "Abc2" << "Long";
        QTest::newRow("shorter prefix only") << two << "ab1" << "Short";
        QTest::newRow("no match") << two << "zz9" << "";
        QTest::newRow("no title: dropped") << QByteArray("[a]\nprefix=ab\n") << "ab1" << "";
        QTest::newRow("no prefix: dropped") << QByteArray("[a]\ntitle=A\n") << "ab1" << "";
        QTest::newRow("empty header: dropped") << QByteArray("[ ]\ntitle=A\nprefix=ab\n") << "ab1" << "";
        QTest::newRow("commas only") << QByteArray("[a]\ntitle=A\nprefix=,,,\n") << "ab1" << "";
        // "Abc2" goes to A through "ab"; the blank entry after B's comma must not take it away.
        QTest::newRow("blank prefix catches the rest")
            << QByteArray("[a]\ntitle=A\nprefix=ab\n[b]\ntitle=B\nprefix=zz, \n") << "Abc2" << "A";
        // The first two lines would match zz9 if they counted. The text also ends without a line
        // break, so the last key is read at the end of the data.
        QTest::newRow("keys before a section ignored") << QByteArray("title=X\nprefix=zz\n[a]\ntitle=A\nprefix=ab")
                                                       << "zz9" << "";
        QTest::newRow("comments ignored") << QByteArray("[a]\n#prefix=zz\n;prefix=zz\ntitle=A\nprefix=ab\n") << "zz9"
                                          << "";
        // zz9 is matched by the second prefix line and gets the second title, so a repeated prefix
        // is not ignored and a repeated title overwrites.
        QTest::newRow("later title wins, prefixes add")
            << QByteArray("[a]\ntitle=A\ntitle=B\nprefix=ab\nprefix=zz\n") << "zz9" << "B";
        // A missing closing bracket still opens a section; the keys below it are kept.
        QTest::newRow("header without bracket") << QByteArray("[a\ntitle=A\nprefix=zz\n") << "zz9" << "A";
    }

    void catalogue()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QString, key);
        QFETCH(QString, group);
        writeCatalogue(ini);
        const int g = PatternIni::groupOf(key);
        // groupOf() gives an index into groups(), or a negative number for no match, which is
        // turned into the empty title used by the table.
        QCOMPARE(g < 0 ? QString() : PatternIni::groups().at(g).title, group);
    }

    void thumbnailScales()
    {
        // 0.05, 0 and the non-number all come out as 0.1, the lowest scale seen here, while 0.5
        // passes through unchanged.
        writeCatalogue("[ThumbnailScale]\nab1 = 0.05\nAbc2 = 0\nzz9 = abc\nab5=0.5\n");
        QCOMPARE(PatternIni::thumbnailScale("/x/ab1.svg"), 0.1);
        // The key is "Abc2" and the file "abc2.svg": the lookup ignores case, folder and suffix.
        QCOMPARE(PatternIni::thumbnailScale("/x/abc2.svg"), 0.1);
        QCOMPARE(PatternIni::thumbnailScale("/x/ZZ9.SVG"), 0.1);
        QCOMPARE(PatternIni::thumbnailScale("/x/ab5.svg"), 0.5);
        // A pattern without an entry keeps its full size.
        QCOMPARE(PatternIni::thumbnailScale("/x/other.svg"), 1.0);
        QCOMPARE(PatternIni::thumbnailScale("ab5.svg"), 1.0); // no folder
        // Read once: a second root changes nothing.
        PatternIni::addPath("/nonexistent");
        QCOMPARE(PatternIni::thumbnailScale("/x/ab5.svg"), 0.5);
    }

    void popupListsAndGroups()
    {
        // The first section has a prefix that no file starts with, to show that an empty group
        // gets no button.
        writeCatalogue("[none]\ntitle=None\nicon=x\nprefix=qq\n[short]\ntitle=Short\nicon=s\nprefix=ab\n"
                       "[long]\ntitle=Long\nicon=l\nprefix=abc\n");
        PatternPopup popup;
        popup.load(mRoot);
        auto *list = popup.list();
        // Sorted by code units, then grouped: Short (ab1, ab5), Long (Abc2, abc3), then the rest.
        const QStringList expected{"/free/ab1.svg", "/pro/ab5.svg", "/free/Abc2.svg", "/free/abc3.SVG",
                                   "/free/A01-2-002.svg", "/free/zz9.svg"};
        // Checking the index of each path proves the order as well as the presence.
        for (int i = 0; i < expected.size(); ++i)
            QCOMPARE(list->indexOf(mRoot + expected.at(i)), i);
        // -1 means not in the list; sub-folders of "free" are not searched.
        QCOMPARE(list->indexOf(mRoot + "/free/sub/ab7.svg"), -1);
        // The library's listing takes a link that stays in the folder, not one that leads out.
        QTemporaryDir linked;
        const QString folder = LvTest::newTempDir(linked) + "/free";
        QVERIFY(LvTest::writeFile(folder + "/ab1.svg", svgPatternbutton("#ff0000")));
        QVERIFY(LvTest::linkInAndOut(folder + "/ab1.svg", "ab2.svg", "ab3.svg"));
        // "ab2.svg" is the link that stays inside and is listed like a file; "ab3.svg" leads out
        // and is left out.
        QCOMPARE(CoSwatchPopup::listFiles(folder, "*.svg"), QStringList({"ab1.svg", "ab2.svg"}));
        const QList<QAbstractButton *> buttons = popup.categoryGroup()->buttons();
        // The ungrouped patterns get no button either, so only Short and Long remain.
        QCOMPARE(buttons.size(), 2); // "None" matched nothing
        QCOMPARE(buttons.at(0)->property("_group").toString(), QString("Short"));
        // Loading alone selects the first category, before the list is scrolled.
        QVERIFY(buttons.at(0)->isChecked());
        // An offset far past the end belongs to the last group, here the patterns without a
        // category.
        QCOMPARE(list->groupOfOffset(100000), QString("<Ungrouped>"));
    }

    void listHeightKeepsARow()
    {
        // The list does not simply follow the height passed in: 1000 leaves 532 over, 600 leaves
        // 260 and 250 leaves 178. Even at 250 the list still gets 72 pixels.
        QCOMPARE(PatternPopup::listHeight(1000), 468);
        QCOMPARE(PatternPopup::listHeight(600), 340);
        QCOMPARE(PatternPopup::listHeight(250), 72);
    }

    void commitAndRevert_data()
    {
        QTest::addColumn<bool>("tracking");
        QTest::addColumn<bool>("accept");
        QTest::addColumn<QList<double>>("scales"); // emitted by the button
        QTest::addColumn<double>("final");
        // Slider values 60 and 70 arrive as 0.6 and 0.7. With tracking, each step is emitted at
        // once, and rejecting adds a third signal that restores 1.0.
        QTest::newRow("tracking, Escape") << true << false << QList<double>{0.6, 0.7, 1.0} << 1.0;
        QTest::newRow("tracking, OK") << true << true << QList<double>{0.6, 0.7} << 0.7;
        QTest::newRow("no tracking, Cancel") << false << false << QList<double>{} << 1.0;
        // Without tracking the 0.6 is never seen; OK emits the final 0.7 once.
        QTest::newRow("no tracking, OK") << false << true << QList<double>{0.7} << 0.7;
    }

    void commitAndRevert()
    {
        QFETCH(bool, tracking);
        QFETCH(bool, accept);
        QFETCH(QList<double>, scales);
        QFETCH(double, final);
        // An empty ini drops the groups and scales left by an earlier test.
        writeCatalogue("");
        QWidget window;
        auto *button = new CoPatternButton(&window);
        button->setTracking(tracking);
        button->setPattern(mRoot + "/free/ab1.svg");
        window.show();
        QList<double> seen;
        // Reads the scale from the button and not from the signal, so the button must already hold
        // the new value when it emits.
        connect(button, &CoPatternButton::patternChanged, [&] { seen << button->patternScale(); });
        button->onButtonClicked();
        // The search starts at the window, so the popup has to be among its descendants.
        QPointer<PatternPopup> popup = window.findChild<PatternPopup *>();
        QVERIFY(popup);
        // Nothing has changed yet, so there is nothing to restore; the slider steps below enable
        // the button.
        QVERIFY(!popup->restoreButton()->isEnabled());
        CoSliderBox *scale = popup->boxes().at(0);
        scale->setValue(60);
        scale->setValue(70);
        QVERIFY(popup->restoreButton()->isEnabled());
        if (accept)
            popup->accept();
        else
            popup->reject();
        QCOMPARE(seen, scales);
        QCOMPARE(button->patternScale(), final);
    }

    void hoverThenOk_data()
    {
        QTest::addColumn<bool>("tracking");
        QTest::newRow("tracking") << true;
        QTest::newRow("no tracking") << false;
    }

    void hoverThenOk()
    {
        QFETCH(bool, tracking);
        writeCatalogue("");
        QWidget window;
        auto *button = new CoPatternButton(&window);
        button->setTracking(tracking);
        button->setPattern(mRoot + "/free/ab1.svg");
        button->onButtonClicked();
        PatternPopup *popup = window.findChild<PatternPopup *>();
        QStringList seen;
        connect(button, &CoPatternButton::patternChanged, [&](const QString &p) { seen << QFileInfo(p).fileName(); });
        // The pointer passes over two entries before any click.
        QVERIFY(QTest::qWaitForWindowExposed(popup));
        auto *list = popup->list()->listWidget();
        for (const QString &name : QStringList{"/free/Abc2.svg", "/free/zz9.svg"}) {
            // The index from the popup's list also addresses the cells of the inner widget, so
            // both must keep the same order.
            const QPoint at = list->cells.at(popup->list()->indexOf(mRoot + name)).imageRect.center();
            // A move with no button pressed, sent straight to the widget, so the result does not
            // depend on where the real pointer is.
            QMouseEvent move(QEvent::MouseMove, at, list->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(list, &move);
        }
        popup->accept();
        // With tracking, both hovered patterns are emitted as they are passed, then OK returns to
        // ab1, the pattern set at the start. Without tracking nothing is emitted until OK, which
        // reports zz9, the last one hovered.
        if (tracking)
            QCOMPARE(seen, (QStringList{"Abc2.svg", "zz9.svg", "ab1.svg"}));
        else
            QCOMPARE(seen, (QStringList{"zz9.svg"}));
    }

    void buttonState()
    {
        CoPatternButton b;
        QSignalSpy spy(&b, &CoPatternButton::patternChanged);
        QCOMPARE(b.pattern(), mRoot + "/free/A01-2-002.svg"); // never set: the fallback
        // Setters called by the program stay silent; only onPatternChanged(), the path for changes
        // from outside, may emit.
        b.setPattern(mRoot + "/free/zz9.svg");
        b.setPatternScale(2);
        b.setPatternOffset(QPoint(1, 2));
        b.setPatternAngle(3);
        QCOMPARE(spy.count(), 0);
        // All four values equal the current ones, so no signal follows. The next call differs in
        // the angle alone, 3 to 4, and emits once.
        b.onPatternChanged(mRoot + "/free/zz9.svg", 2, QPoint(1, 2), 3);
        QCOMPARE(spy.count(), 0);
        b.onPatternChanged(mRoot + "/free/zz9.svg", 2, QPoint(1, 2), 4);
        QCOMPARE(spy.count(), 1);
        // A path with no file behind it yields the default pattern, not the path that was set.
        b.setPattern(mRoot + "/free/missing.svg");
        QCOMPARE(b.pattern(), mRoot + "/free/A01-2-002.svg");
        b.show();
        QVERIFY(QTest::qWaitForWindowExposed(&b));
        b.resize(40, 24);
        // The window system may apply a resize later, and the tile depends on the final size.
        QVERIFY(LvTest::waitFor([&] { return b.width() == 40; }));
        QCOMPARE(b.tile().size(), QSize(40, 20)); // the 2:1 pattern fitted to the face
        QCOMPARE(b.tile().pixel(5, 5), qRgb(255, 0, 0));
        b.setEnabled(false);
        const QImage shot = b.grab().toImage();
        // Equal red and green rule out the pure red pattern, which would give 255 and 0 at this
        // spot in the middle of the face.
        QCOMPARE(QColor(shot.pixel(20, 12)).red(), QColor(shot.pixel(20, 12)).green()); // no pattern
    }

    void shippedLibrary()
    {
        // Paths under ":/res" exist only after the bundle is registered, so this has to come
        // first.
        QVERIFY(CoResource::loadBinaryResource(CoResource::defaultBundlePath()));
        const QString root = ":/res/patterns";
        QVERIFY(QFileInfo(root + "/free/A01-2-002.svg").isFile());
        // Drops the temporary catalogue, whose groups would otherwise be counted with those of the
        // bundle.
        PatternIni::reset();
        PatternIni::addPath(root);
        QVERIFY(PatternIni::groups().size() >= 4);
        PatternPopup popup;
        popup.load(root);
        QCOMPARE(popup.list()->offsetOfGroup("<Ungrouped>"), 0); // every pattern has a category
        // Equal counts mean that no category in the ini is without a pattern, since such a group
        // gets no button.
        QCOMPARE(popup.categoryGroup()->buttons().size(), PatternIni::groups().size());
        for (const QString &sub : QStringList{"/free", "/pro"}) {
            for (const QFileInfo &f : QDir(root + sub).entryInfoList({"*.svg"}, QDir::Files)) {
                QSvgRenderer r(f.filePath());
                // An empty view box would leave a pattern without a size or ratio to fit, even if
                // the file parses.
                QVERIFY2(r.isValid() && !r.viewBoxF().isEmpty(), qPrintable(f.filePath()));
            }
        }
        // The ini gives only the base of the icon name; folder and "_ico.png" are added around it.
        for (const Group &g : PatternIni::groups())
            QVERIFY2(QFileInfo(root + "/category/" + g.icon + "_ico.png").isFile(), qPrintable(g.icon));
        // Leaves no bundle groups in the static catalogue for code that runs later in this
        // process.
        PatternIni::reset();
    }
};

LV_TEST_CLASS(TstPatternButton)
#include "tst_patternbutton.moc"
