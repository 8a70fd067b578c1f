/*
 * Tests CoIconButton and CoClickableLabel with small pictures and a colour definition that the
 * tests create themselves. Sizes, plain colours and alpha values vary between the pictures, so an
 * icon size or one pixel tells which file and which colour a button used. initTestCase runs first
 * and fills the icon folder and the colour definition that the colour, glyph and state tests rely
 * on; the size and caption tests need no files. Button states are addressed by an index from 0 to
 * 7: normal, hover, pressed, disabled, then the same four for the selected button.
 */
#include "LvTest.h"

#include "CoIconButton.h"
#include "CoResource.h"

#include <QPainter>
#include <QToolTip>

namespace {

// Expected wherever a set yields no usable colour. No line of the theme definition written below
// has this value, so it can't be confused with a defined colour.
const QRgb kMagenta = 0xFFFF00FF;

// Calls pixel once for each x and y and saves the result in the format that the path's extension
// names. A failing QVERIFY marks the running test as failed but returns only from this helper, so
// the caller goes on to its next line.
void writeImage(const QString &path, const QSize &size, const std::function<QRgb(int, int)> &pixel)
{
    // Not premultiplied, so a translucent value such as 0x80FFFFFF reaches the PNG file unchanged.
    QImage image(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, pixel(x, y));
    QVERIFY(image.save(path));
}

QPixmap solid(const QSize &size, const QColor &color)
{
    QPixmap pixmap(size);
    pixmap.fill(color);
    return pixmap;
}

// Columns of the rendered button that hold the colour.
QPair<int, int> columnsOf(QWidget *w, QRgb color)
{
    // The search colour must differ from the white background, or each column left unpainted would
    // match too. Alpha is masked out of the comparison. The result is the first and the last
    // matching column, both inclusive, or {-1, -1} if there is none; a gap between them goes
    // unnoticed.
    QImage image(w->size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    w->render(&image);
    int first = -1, last = -1;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if ((image.pixel(x, y) & 0xFFFFFF) == (color & 0xFFFFFF)) {
                if (first < 0)
                    first = x;
                last = x;
                // One matching pixel is enough for a column, so the rest of it is skipped.
                break;
            }
    return {first, last};
}

} // namespace

// Qt Test runs the private slots in the order of their declaration and calls a slot named like a
// test plus _data first, to supply its rows. A failed QVERIFY or QCOMPARE returns from the slot at
// once, which matters where a test changes settings that outlive it.
class TstIconButton : public QObject
{
    Q_OBJECT

    QTemporaryDir mDir;
    // Folder of the shared pictures. Its files must exist until the last test has run, so the
    // QTemporaryDir is a member and not a local of initTestCase.
    QString mIcons;

private Q_SLOTS:
    void initTestCase()
    {
        mIcons = LvTest::newTempDir(mDir);
        // A glyph with an opaque left half, a selected glyph opaque all over, its
        // double-resolution twin, and state files of which some are missing.
        writeImage(mIcons + "/glyph_ico.png", QSize(16, 16), [](int x, int) { return x < 8 ? 0xFF000000 : 0x00000000; });
        // White at half alpha: the tint has to replace the white while the 0x80 survives, and
        // glyphTinting checks both.
        writeImage(mIcons + "/glyph_sel.png", QSize(16, 16), [](int, int) { return 0x80FFFFFF; });
        writeImage(mIcons + "/dense_ico.png", QSize(16, 16), [](int, int) { return 0xFF000000; });
        writeImage(mIcons + "/dense_ico@2x.png", QSize(32, 32), [](int, int) { return 0xFF000000; });
        // The "files" icon has normal, selected and disabled pictures, the "plain" icon only
        // normal and disabled ones. stateFallback depends on exactly these gaps, so adding a hover
        // or pressed file here would change its expected indexes.
        writeImage(mIcons + "/files_nor.png", QSize(12, 10), [](int, int) { return 0xFFFF0000; });
        writeImage(mIcons + "/files_sel.png", QSize(12, 10), [](int, int) { return 0xFF00FF00; });
        writeImage(mIcons + "/files_dis.png", QSize(12, 10), [](int, int) { return 0xFF0000FF; });
        writeImage(mIcons + "/plain_nor.png", QSize(12, 10), [](int, int) { return 0xFFFF0000; });
        writeImage(mIcons + "/plain_dis.png", QSize(12, 10), [](int, int) { return 0xFF0000FF; });

        QFile define(mIcons + "/theme.define");
        QVERIFY(define.open(QIODevice::WriteOnly));
        // Covers the notations the parser has to cope with: a reference in double brackets, a
        // trailing comment, a colour name, three-digit and eight-digit hex, and a word that is no
        // colour. Lines without a prefix belong to the unnamed set, those starting with BOX_ to
        // the set "BOX".
        define.write("BASE = #102030\n"
                     "ICO_NOR_COLOR = [[BASE]]\n"
                     "ICO_HOV_COLOR = #405060 /* hover */\n"
                     "ICO_PRE_COLOR = #708090\n"
                     "ICO_DIS_COLOR = #a0b0c0\n"
                     "ICO_SEL_COLOR = #d0e0f0\n"
                     "ICO_SEL_PRE_COLOR = #80102030\n"
                     "BOX_ICO_NOR_COLOR = red\n"
                     "BOX_ICO_HOV_COLOR = #0f0\n"
                     "BOX_ICO_PRE_COLOR = nonsense\n"
                     "BOX_ICO_DIS_COLOR = #80ff0000\n"
                     "BOX_ICO_SEL_COLOR = #ffffff\n"
                     "BOX_ICO_SEL_DIS_COLOR = #123456\n");
        // Closing flushes the buffered text to disk, so the complete definition is there when its
        // path is handed over.
        define.close();
        CoIconButton::setThemeDefPath(mIcons + "/theme.define");
    }

    void colorSets_data()
    {
        QTest::addColumn<QString>("set");
        QTest::addColumn<QList<uint>>("colors");
        // Selected hover, pressed and disabled copy the unselected colour when
        // missing; unreadable or translucent colours stay magenta.
        QTest::newRow("unnamed") << QString() << QList<uint>{0xFF102030, 0xFF405060, 0xFF708090, 0xFFA0B0C0,
                                                               0xFFD0E0F0, 0xFF405060, kMagenta, 0xFFA0B0C0};
        // Pressed is unreadable and selected pressed is missing, so the copy at index 6 is magenta
        // as well. Selected disabled has its own #123456 and doesn't depend on the translucent
        // disabled colour.
        QTest::newRow("BOX") << "BOX" << QList<uint>{0xFFFF0000, 0xFF00FF00, kMagenta, kMagenta,
                                                     0xFFFFFFFF, 0xFF00FF00, kMagenta, 0xFF123456};
        // A set without any line doesn't borrow from the unnamed one; all its colours are magenta.
        QTest::newRow("undefined") << "TAB" << QList<uint>{kMagenta, kMagenta, kMagenta, kMagenta,
                                                           kMagenta, kMagenta, kMagenta, kMagenta};
    }
    void colorSets()
    {
        QFETCH(QString, set);
        QFETCH(QList<uint>, colors);
        const _COLORSET_WRAPER *wrapper = _COLORSETS::instance().colorset(set);
        // Asking twice for the same name must return the same object, as this compares pointers
        // and not colours.
        QCOMPARE(wrapper, _COLORSETS::instance().colorset(set));
        for (int i = 0; i < 8; ++i)
            QVERIFY2(wrapper->color(i) == colors.at(i),
                     qPrintable(QStringLiteral("%1: %2").arg(i).arg(wrapper->color(i), 8, 16)));
    }

    void glyphTinting()
    {
        CoIconButton button;
        // No icon is loaded yet, so the call must leave the colour set alone. The proof is the
        // pixel below, which has the unnamed set's 0xFF102030 and not the red of BOX.
        button.setIconModeBox(); // before loading: no effect
        button.setIconPath(mIcons);
        button.setIconName("glyph");
        QVERIFY(button.isGlyphMode());
        QCOMPARE(button.iconSize(), QSize(16, 16));
        QImage normal = button.pixmapOfIndex(0).toImage();
        // Column 2 lies in the opaque left half of the glyph, column 12 in the transparent right
        // half. The black of the file gives way to the normal colour, while transparent pixels
        // stay transparent.
        QCOMPARE(normal.pixel(2, 2), 0xFF102030u);
        QCOMPARE(qAlpha(normal.pixel(12, 2)), 0);
        // The selected glyph keeps its own alpha and takes the selected colour.
        const QImage selected = button.pixmapOfIndex(4).toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(qAlpha(selected.pixel(12, 2)), 0x80);
        const QRgb tint = selected.pixel(12, 2); // stored premultiplied: allow rounding
        // At alpha 0x80 a red of 208 is stored as about 104 and comes back as about 207, hence the
        // tolerance of 2 for each channel.
        QVERIFY(qAbs(qRed(tint) - 0xD0) <= 2 && qAbs(qGreen(tint) - 0xE0) <= 2 && qAbs(qBlue(tint) - 0xF0) <= 2);

        CoIconButton box;
        box.setIconPath(mIcons);
        box.setIconName("glyph");
        // Called after the name this time, so the button switches to the BOX set.
        box.setIconModeBox();
        box.setIconModeExtra(CoIconButton::extraSelectedUsesNormalColor);
        QCOMPARE(box.iconColorSet(), QStringLiteral("BOX"));
        QCOMPARE(box.pixmapOfIndex(1).toImage().pixel(2, 2), 0xFF00FF00u);
        // The selected state shows the red of BOX_ICO_NOR_COLOR although BOX defines white for
        // selected: the extra mode takes precedence over the set's own selected colour.
        QCOMPARE(box.pixmapOfIndex(4).toImage().convertToFormat(QImage::Format_ARGB32).pixel(2, 2) & 0xFFFFFF,
                 0xFF0000u);

        CoIconButton custom;
        custom.setIconPath(mIcons);
        custom.setIconName("glyph");
        custom.setIconColorNor(QColor(1, 2, 3));
        custom.setIconModeExtra(CoIconButton::extraNormalUsesSelectedColor);
        // Normal takes the selected colour; a custom colour exists only for the
        // unselected states, so the set's selected colour is used.
        QCOMPARE(custom.pixmapOfIndex(0).toImage().convertToFormat(QImage::Format_ARGB32).pixel(2, 2) & 0xFFFFFF,
                 0xD0E0F0u);
        CoIconButton custom2;
        custom2.setIconPath(mIcons);
        custom2.setIconName("glyph");
        custom2.setIconColorHov(QColor(1, 2, 3));
        // The custom colour replaces hover alone; the next check shows that normal still comes
        // from the unnamed set.
        QCOMPARE(custom2.pixmapOfIndex(1).toImage().pixel(2, 2), qRgb(1, 2, 3));
        QCOMPARE(custom2.pixmapOfIndex(0).toImage().pixel(2, 2), 0xFF102030u);
    }

    void denseGlyphKeepsPlainSize()
    {
        // These settings don't belong to the button, so the old HDPI use is kept to be put back
        // below.
        const bool hdpi = CoResource::getHdpiUsage();
        CoResource::setHdpiUsage(true);
        CoResource::setScaleFactorForTesting(2.0);
        CoIconButton button;
        button.setIconPath(mIcons);
        button.setIconName("dense");
        // Both settings are changed back before the first QCOMPARE, because a failing comparison
        // would leave the function and carry them into the following tests. The button has loaded
        // its picture by then.
        CoResource::setScaleFactorForTesting(0);
        CoResource::setHdpiUsage(hdpi);
        // The 32x32 twin is loaded, but the icon counts as 16x16 in layout: 32 pixels divided by
        // the factor 2.
        QCOMPARE(button.iconSize(), QSize(16, 16));
        QCOMPARE(button.pixmapOfIndex(0).size(), QSize(32, 32));
    }

    void stateFallback_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("shown");
        // index is the state asked for, shown the state whose picture stands in for it. For 7 the
        // selected picture is preferred to the disabled one: "files" has both and gives 4, "plain"
        // lacks the selected one and gives 3. If nothing fits, the result is 0, even for an icon
        // without any file.
        QTest::newRow("hover missing") << "files" << 1 << 0;
        QTest::newRow("disabled present") << "files" << 3 << 3;
        QTest::newRow("selected disabled -> selected") << "files" << 7 << 4;
        QTest::newRow("selected disabled -> disabled") << "plain" << 7 << 3;
        QTest::newRow("selected hover -> normal") << "plain" << 5 << 0;
        QTest::newRow("nothing at all") << "absent" << 6 << 0;
    }
    void stateFallback()
    {
        QFETCH(QString, name);
        QFETCH(int, index);
        QFETCH(int, shown);
        CoIconButton button;
        button.setIconPath(mIcons);
        button.setIconName(name);
        // Only an icon with an _ico file is a glyph. These have state files or none, and an icon
        // that isn't found reports a size of 0x0.
        QVERIFY(!button.isGlyphMode());
        QCOMPARE(button.iconSize(), name == "absent" ? QSize(0, 0) : QSize(12, 10));
        QCOMPARE(button.fixPixmapIndex(index), shown);
    }

    void setIconPixmap()
    {
        CoIconButton button;
        button.setIconPath(mIcons);
        button.setIconName("files");
        // Pixmaps set directly replace the named icon and clear its name. With a size of -1 by -1
        // the icon takes the pixmap's own 7x5.
        button.setIconPixmap(solid(QSize(7, 5), Qt::red), QPixmap(), QSize(-1, -1));
        QCOMPARE(button.iconName(), QString());
        QCOMPARE(button.iconSize(), QSize(7, 5));
        // "files" has a disabled picture, so 3 would still map to 3 if anything of the old icon
        // remained.
        QCOMPARE(button.fixPixmapIndex(3), 0);
        // With a second pixmap the selected states no longer fall back, so 7 stays 7, and a valid
        // size overrides that of the pixmap.
        button.setIconPixmap(solid(QSize(7, 5), Qt::red), solid(QSize(7, 5), Qt::blue), QSize(20, 20));
        QCOMPARE(button.iconSize(), QSize(20, 20));
        QCOMPARE(button.fixPixmapIndex(7), 7);
    }

    void contentSize()
    {
        CoIconButton button;
        button.setIconPixmap(solid(QSize(20, 16), Qt::red), QPixmap(), QSize());
        QSize textSize;
        // Without a caption the box is just the icon, and no gap is added for the missing text.
        QCOMPARE(button.calculateBoxSize(textSize), QSize(20, 16));
        QCOMPARE(textSize, QSize(0, 0));

        const QFontMetrics fm = button.fontMetrics();
        // The text bounds can be higher than the font's nominal height, so the expected line takes
        // the larger of the two.
        const int lineHeight = qMax(fm.boundingRect("Hello").height(), fm.height());
        button.setText("Hello");
        button.setSpacing(3);
        QCOMPARE(button.calculateBoxSize(textSize), QSize(20 + 3 + fm.horizontalAdvance("Hello"), qMax(16, lineHeight)));
        button.setIconPosition(CoIconButton::iconTop);
        // A negative spacing stands for a gap of half a line. With a line of 14 pixels the height
        // is 16 + 7 + 14 = 37.
        button.setSpacing(-1);
        QCOMPARE(button.calculateBoxSize(textSize), QSize(20, 16 + lineHeight / 2 + lineHeight));
        // An empty caption that was set still takes a line and the gap.
        button.setText(QString(""));
        QCOMPARE(button.calculateBoxSize(textSize).height(), 16 + fm.height() / 2 + fm.height());
        // Allowing no lines removes the caption together with its gap, which leaves the bare icon
        // size.
        button.setTextMaxLines(0);
        QCOMPARE(button.calculateBoxSize(textSize), QSize(20, 16));
    }

    void minimumSize_data()
    {
        QTest::addColumn<int>("stretch");
        QTest::addColumn<int>("shrink"); // 0: none, 1: content - icon, 2: content
        // shrink says how much of the content the minimum width may give up: with 1 the 20 pixels
        // of the icon remain, with 2 nothing of the content does, with 0 the full hint is kept.
        QTest::newRow("auto") << int(CoIconButton::stretchAuto) << 1;
        QTest::newRow("both") << int(CoIconButton::stretchBoth) << 2;
        QTest::newRow("none") << int(CoIconButton::stretchNone) << 0;
    }
    void minimumSize()
    {
        QFETCH(int, stretch);
        QFETCH(int, shrink);
        CoIconButton button;
        button.setIconPixmap(solid(QSize(20, 16), Qt::red), QPixmap(), QSize());
        button.setText("A longer caption");
        button.setStretch(CoIconButton::StretchMode(stretch));
        QSize textSize;
        const QSize content = button.calculateBoxSize(textSize);
        const QSize hint = button.sizeHint();
        QVERIFY(hint.width() >= content.width() && hint.height() >= content.height());
        // For a hint of 130 and a content of 110, the three cases give 130, 40 and 20. What the
        // hint has beyond the content is kept in each of them, and the height never shrinks.
        const int expected = shrink == 0 ? hint.width() : shrink == 1 ? hint.width() - content.width() + 20
                                                                      : hint.width() - content.width();
        QCOMPARE(button.minimumSizeHint(), QSize(qMax(0, expected), hint.height()));
    }

    // Icon left, one line: stretchOut keeps icon and caption together in the
    // middle, stretchIn puts them at the two ends.
    void stretchPlacesIcon()
    {
        CoIconButton button;
        button.setIconPixmap(solid(QSize(10, 10), Qt::red), QPixmap(), QSize());
        button.setText("Ab");
        button.setStretch(CoIconButton::stretchIn);
        button.resize(300, 30);
        const auto in = columnsOf(&button, qRgb(255, 0, 0));
        button.setStretch(CoIconButton::stretchOut);
        button.resize(300, 30);
        const auto out = columnsOf(&button, qRgb(255, 0, 0));
        // The icon has to start near the left edge for stretchIn. For stretchOut icon and caption
        // are centred as one block, so the icon starts somewhat left of the middle at 150.
        QVERIFY2(in.first >= 0 && in.first < 30, qPrintable(QString::number(in.first)));
        QVERIFY2(out.first > 100 && out.first < 150, qPrintable(QString::number(out.first)));
        // Both columns are inclusive, so a difference of 9 means the 10-pixel icon was drawn at
        // its own width.
        QCOMPARE(out.second - out.first, 9);
    }

    void elidedCaptionBecomesToolTip()
    {
        QWidget window;
        auto *button = new CoIconButton(&window);
        button->setText("Alpha && beta gamma delta epsilon zeta eta theta iota kappa");
        button->setTextMaxLines(2);
        button->setStretch(CoIconButton::stretchNone);
        // Two lines of 90 pixels can't hold this caption, so it has to be elided.
        button->setFixedWidth(90);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QImage image(button->size(), QImage::Format_ARGB32);
        button->render(&image);
        QVERIFY(button->isTextElided());
        // The event is sent directly, which avoids moving the real cursor and waiting for the tool
        // tip delay. The tip must hold the whole caption, with "&&" turned into a single "&".
        QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), button->mapToGlobal(QPoint(5, 5)));
        QVERIFY(QApplication::sendEvent(button, &help));
        QVERIFY(help.isAccepted());
        QVERIFY(LvTest::waitFor([] { return QToolTip::isVisible(); }));
        QCOMPARE(QToolTip::text(), QStringLiteral("Alpha & beta gamma delta epsilon zeta eta theta iota kappa"));
        QToolTip::hideText();

        // An own tool tip wins; "&&" shows as "&".
        button->setToolTip("Save && close");
        QCOMPARE(button->toolTip(), QStringLiteral("Save & close"));
        // A short caption is not elided and, without a tip, the event is ignored.
        auto *plain = new CoIconButton(&window);
        plain->setText("Ok");
        // At its size hint the button has room for the full caption, so nothing is cut off.
        plain->resize(plain->sizeHint());
        plain->render(&image);
        QVERIFY(!plain->isTextElided());
        QHelpEvent none(QEvent::ToolTip, QPoint(2, 2), plain->mapToGlobal(QPoint(2, 2)));
        QVERIFY(QApplication::sendEvent(plain, &none));
        QVERIFY(!none.isAccepted());
    }

    // Theme icons come from the current theme, else from "basic"; a theme change
    // reaches the button through its style-change event.
    void themeIconsFollowTheTheme()
    {
        QTemporaryDir rootDir;
        const QString themes = rootDir.path() + "/res/themes";
        QVERIFY(QDir().mkpath(themes + "/basic") && QDir().mkpath(themes + "/darkgray"));
        QFile list(themes + "/themes.ini");
        QVERIFY(list.open(QIODevice::WriteOnly));
        list.write("[basic]\nname=b\n[darkgray]\nname=d\n");
        // The list and the pictures have to be on disk before the resource path and the theme are
        // set below.
        list.close();
        writeImage(themes + "/basic/tool_ico.png", QSize(16, 16), [](int, int) { return 0xFF000000; });
        // Larger than the 16x16 of basic, so the icon size alone shows which theme the button has
        // loaded.
        writeImage(themes + "/darkgray/tool_ico.png", QSize(20, 20), [](int, int) { return 0xFF000000; });
        writeImage(themes + "/basic/other_nor.png", QSize(12, 12), [](int, int) { return 0xFFFF0000; });
        writeImage(themes + "/basic/other_sel.png", QSize(12, 12), [](int, int) { return 0xFF00FF00; });

        CoResource::setResourcePath(rootDir.path());
        QVERIFY(CoResource::setTheme("basic"));
        CoIconButton tool("tool");
        CoIconButton other("other");
        QVERIFY(tool.isGlyphMode());
        QCOMPARE(tool.iconSize(), QSize(16, 16));
        QVERIFY(CoResource::setTheme("darkgray"));
        for (CoIconButton *button : {&tool, &other}) {
            // Sent by hand to each button, so the reload doesn't depend on how the application
            // spreads a theme change.
            QEvent change(QEvent::StyleChange);
            QApplication::sendEvent(button, &change);
        }
        QCOMPARE(tool.iconSize(), QSize(20, 20));
        // Only basic has the state files; the selected one comes from the same theme.
        QVERIFY(!other.isGlyphMode());
        QCOMPARE(other.iconSize(), QSize(12, 12));
        QCOMPARE(other.pixmapOfIndex(0).toImage().pixel(0, 0), 0xFFFF0000u);
        QCOMPARE(other.pixmapOfIndex(4).toImage().pixel(0, 0), 0xFF00FF00u);
        // The resource path is set through a static call and outlasts this test, while rootDir
        // deletes its folder on return. It must not go on pointing there.
        CoResource::setResourcePath(QString());
    }

    void clickableLabel()
    {
        CoClickableLabel label("x");
        QSignalSpy clicked(&label, &CoClickableLabel::clicked);
        // The label reports a click of either button, so the right click counts as well as the
        // left one.
        QTest::mouseClick(&label, Qt::RightButton);
        QTest::mouseClick(&label, Qt::LeftButton);
        QCOMPARE(clicked.count(), 2);
    }
};

LV_TEST_CLASS(TstIconButton)
#include "tst_iconbutton.moc"
