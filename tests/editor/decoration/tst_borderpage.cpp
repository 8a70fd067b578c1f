// The borders page driven as the user drives it: the type buttons, the margin,
// corner, stroke, shadow and fill controls, what each writes into the image item,
// and the values each type keeps while another one is in use.
#include "LvTest.h"

#include "CoBrushButton.h"
#include "CoColorButton.h"
#include "CoIconButton.h"
#include "EditorBorderPropWidget.h"
#include "EditorImageItem.h"

#include <QApplication>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>

namespace {

// The order is that of the QMargins constructor, and the words are parts of the control names.
// Index 0, Left, is the side the others follow while sync is on, which is why editable() starts at
// 1.
const char *const kBorderSides[] = {"Left", "Top", "Right", "Bottom"};

// The item's border in one line: type | margins unit | round type amount corners |
// stroke type amount colour | shadow | background colour opacity.
QString borderOf(const EditorImageItem &item)
{
    const QMargins m = item.margins();
    // The shadow's values are written out only while it is enabled. Neither form contains the " |
    // " separator, so the fields after it keep their position in both cases.
    const QString shadow = item.shadowEnabled()
                               ? QStringLiteral("shadow %1 %2%3 %4%5 %6")
                                     .arg(item.shadowAngle())
                                     .arg(item.shadowDistance())
                                     .arg(item.shadowDistanceUnit())
                                     .arg(item.shadowBlurRadius())
                                     .arg(item.shadowBlurRadiusUnit())
                                     .arg(item.shadowColor().name(QColor::HexArgb))
                               : QStringLiteral("no shadow");
    // arg() fills the lowest numbered place left and also scans text already put in. A unit of "%"
    // is harmless only because a space follows it in the result; a digit right behind it would be
    // taken for another place.
    return QStringLiteral("%1 | %2,%3,%4,%5 %6 | round %7 %8 %9 | stroke %10 %11 %12 | %13 | fill %14 %15")
        .arg(item.borderType())
        .arg(m.left())
        .arg(m.top())
        .arg(m.right())
        .arg(m.bottom())
        .arg(item.marginsUnit())
        .arg(item.roundType())
        .arg(item.roundAmount())
        .arg(item.roundCorners())
        .arg(item.strokeType())
        .arg(item.strokeAmount())
        .arg(item.strokeColor().name(QColor::HexArgb))
        .arg(shadow)
        .arg(item.backgroundBrush().color().name())
        .arg(item.backgroundBrush().opacity());
}

// A photo in border mode with the page over it, shown; the item gets its border
// after the page is made, as the panel restores it.
struct BorderRig {
    // The item must be declared before the page: the page is built with a pointer to it and, as
    // members are destroyed in reverse order, is gone before the item is.
    EditorImageItem item;
    EditorBorderPropWidget page{&item};

    BorderRig()
    {
        QImage photo(600, 400, QImage::Format_ARGB32_Premultiplied);
        photo.fill(Qt::darkCyan);
        item.setImage(photo);
        item.setDecorationMode(1);
        page.resize(420, 900);
        page.show();
        // Clicks and keys need a window that is really on screen. The failure ends the program,
        // since a QVERIFY here would only leave the constructor and the test would run on.
        if (!QTest::qWaitForWindowExposed(&page))
            qFatal("the borders page is not shown");
    }
    template<typename T> T *control(const QString &name)
    {
        // The Latin-1 copy of the name is a temporary that lives until the end of this statement,
        // which is long enough for the lookup but not for keeping the pointer.
        return LvTest::child<T>(&page, name.toLatin1().constData());
    }
    QSpinBox *spin(const QString &name) { return control<QSpinBox>(name); }
    // Each side has two boxes, one per unit: "marginLeft" holds the per cent value and
    // "marginLeftPixel" the pixel value. They are separate values, so the tests read both sets.
    QSpinBox *percent(int side) { return spin(QStringLiteral("margin") + kBorderSides[side]); }
    QSpinBox *pixel(int side) { return spin(QStringLiteral("margin%1Pixel").arg(kBorderSides[side])); }
    void click(const QString &name) { QTest::mouseClick(control<QWidget>(name), Qt::LeftButton); }
    void type(const QString &name) { click(QStringLiteral("editor_border_") + name); }
    void typeInto(QSpinBox *box, int value)
    {
        // Selecting the old value first makes the digits replace it. The box may report values in
        // between, such as 3 on the way to 30, so only the end state is worth comparing.
        box->selectAll();
        QTest::keyClicks(box, QString::number(value));
    }
    bool checked(const QString &name) { return control<QAbstractButton>(name)->isChecked(); }
    // Asks whether the control would show with the page, which takes hidden parents between the
    // two into account. A control in a section hidden for the current type therefore counts as not
    // shown.
    bool shown(const QString &name) { return control<QWidget>(name)->isVisibleTo(&page); }
    // The member pointer picks the set of boxes, &BorderRig::percent or &BorderRig::pixel. The
    // result lists left, top, right and bottom, as in "1,2,3,4".
    QString values(QSpinBox *(BorderRig::*box)(int))
    {
        QStringList list;
        for (int side = 0; side < 4; ++side)
            list << QString::number((this->*box)(side)->value());
        return list.join(QLatin1Char(','));
    }
    // Whether the top, right and bottom rows can be edited.
    QString editable()
    {
        // Gives "1,1,1" when the three sides can be set on their own and "0,0,0" when they follow
        // the left one.
        QStringList list;
        for (int side = 1; side < 4; ++side)
            list << QString::number(
                control<QStackedWidget>(QStringLiteral("margin%1Stack").arg(kBorderSides[side]))->isEnabled());
        return list.join(QLatin1Char(','));
    }
    QString checkedType()
    {
        // The prefix "editor_border_" is 14 characters long, so "editor_border_marginround" gives
        // "marginround", the same short name that type() takes. With no type button checked the
        // result is empty.
        for (CoIconButton *button : page.findChildren<CoIconButton *>())
            if (button->objectName().startsWith(QLatin1String("editor_border_")) && button->isChecked())
                return button->objectName().mid(14);
        return QString();
    }
};

// What opening on an item's own type must leave as it was.
QString marginsAndFillOf(const EditorImageItem &item)
{
    // Counted from 0, field 1 of borderOf() holds the margins and field 5 the fill, giving for
    // example "5,5,5,5 %/fill #ffffff 255". A field added to or moved in borderOf() changes these
    // numbers.
    return borderOf(item).section(QLatin1String(" | "), 1, 1) + QLatin1Char('/')
           + borderOf(item).section(QLatin1String(" | "), 5, 5);
}

} // namespace

// Each test and data row has a rig of its own, so the values the page remembers per type start
// afresh. Most tests follow one path: prepare the item, let updateFromItem() read it, use the
// controls, then compare the item with what the controls show.
class TstBorderPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void texts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("written");
        // The type is a sum of bits: margin 1, round 2, stroke 4, shadow 8 and ellipse 16. Here 2
        // + 4 + 8 makes 14, and the circle stroke with shadow below is 4 + 8 + 16 = 28.
        QTest::newRow("round, stroke and shadow") << "round,stroke,shadow" << 14 << "round,stroke,shadow";
        QTest::newRow("circle stroke with shadow") << "stroke,shadow,ellipse" << 28 << "stroke,shadow,ellipse";
        // Writing uses a fixed order of words whatever the order read: 8 + 1 = 9 comes back as
        // "margin,shadow".
        QTest::newRow("words out of order") << "shadow,margin" << 9 << "margin,shadow";
        // Words are matched with their case, so "Shadow" adds nothing, and neither do the empty
        // part and "frame". Only round, 2, remains.
        QTest::newRow("unknown words add nothing") << "round,,frame,Shadow" << 2 << "round";
        QTest::newRow("no border") << "" << 0 << "";
    }
    void texts()
    {
        QFETCH(QString, text);
        QFETCH(int, type);
        QFETCH(QString, written);
        QCOMPARE(EditorBorderPropWidget::typeFromText(text), type);
        QCOMPARE(EditorBorderPropWidget::typeText(type), written);
    }

    void corners_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("corners");
        QTest::addColumn<QString>("written");
        // The corners are bits as well, adding up to 15 for all four. Unlike the type text, the
        // written form ends each word with a comma, the last one included.
        QTest::newRow("all four") << "nw,ne,sw,se" << 15 << "nw,ne,sw,se,";
        // ne is 2 and se is 8, which makes 10; the empty parts between the commas are skipped.
        QTest::newRow("right-hand corners, empty parts") << "ne,,se," << 10 << "ne,se,";
        QTest::newRow("none") << "" << 0 << "";
        QTest::newRow("words in capitals") << "NW,se" << 8 << "se,";
    }
    void corners()
    {
        QFETCH(QString, text);
        QFETCH(int, corners);
        QFETCH(QString, written);
        QCOMPARE(EditorBorderPropWidget::cornersFromText(text), corners);
        QCOMPARE(EditorBorderPropWidget::cornerText(corners), written);
    }

    // Type buttons pressed one after another on a fresh page over an undecorated
    // item, and the border the item ends with.
    void typeButtons_data()
    {
        QTest::addColumn<QStringList>("types");
        QTest::addColumn<QString>("border");
        // No button is pressed here, yet the item changes: opening on an item without a border
        // selects round and writes its starting values, an amount of 10 on all four corners.
        QTest::newRow("opening without a border")
            << QStringList() << "round | 0,0,0,0 px | round 0 10 15 | stroke 0 0 #ffffffff | no shadow | fill #ffffff 0";
        // A type with margins starts at 5 per cent a side with an opaque white fill. The parts the
        // type doesn't have are written as zero, here the round amount and corners.
        QTest::newRow("margin the first time")
            << QStringList{"margin"}
            << "margin | 5,5,5,5 % | round 0 0 0 | stroke 0 0 #ffffffff | no shadow | fill #ffffff 255";
        // Nothing of margin carries over: the margins return to 0 px and the fill to opacity 0,
        // because a change of type writes all sections and not just the new type's own.
        QTest::newRow("shadow after margin")
            << QStringList{"margin", "shadow"}
            << "shadow | 0,0,0,0 px | round 0 0 0 | stroke 0 0 #ffffffff | shadow 45 10% 50% #ff000000 | fill #ffffff 0";
        QTest::newRow("margin and round")
            << QStringList{"marginround"}
            << "margin,round | 5,5,5,5 % | round 0 10 15 | stroke 0 0 #ffffffff | no shadow | fill #ffffff 255";
        QTest::newRow("circle stroke")
            << QStringList{"circlestroke"}
            << "stroke,ellipse | 0,0,0,0 px | round 0 0 0 | stroke 2 20 #ffffffff | no shadow | fill #ffffff 0";
        // The stroke type must fall back from 2 to 0 when the ellipse is left, while the amount is
        // 20 under both types.
        QTest::newRow("round stroke after circle stroke")
            << QStringList{"circlestroke", "roundstroke"}
            << "round,stroke | 0,0,0,0 px | round 0 10 15 | stroke 0 20 #ffffffff | no shadow | fill #ffffff 0";
        QTest::newRow("everything but margins")
            << QStringList{"roundstrokeshadow"}
            << "round,stroke,shadow | 0,0,0,0 px | round 0 10 15 | stroke 0 20 #ffffffff | shadow 45 10% 50% "
               "#ff000000 | fill #ffffff 0";
    }
    void typeButtons()
    {
        QFETCH(QStringList, types);
        QFETCH(QString, border);
        BorderRig r;
        // Reads the undecorated item first, as on opening, so that the presses start from the
        // page's round type.
        r.page.updateFromItem();
        for (const QString &type : types)
            r.type(type);
        QCOMPARE(borderOf(r.item), border);
        QCOMPARE(r.checkedType(), types.isEmpty() ? QStringLiteral("round") : types.last());
    }

    // An item that already has a border opens on its type and shows its values.
    void openingOnABorder_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("margins");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("unitOn");
        QTest::addColumn<bool>("syncOn");
        QTest::addColumn<QString>("percent");
        QTest::addColumn<QString>("pixel");
        QTest::addColumn<QString>("editable");
        QTest::addColumn<bool>("kept");
        // All sides are equal, so sync comes up on and the other three rows are locked. The
        // margins are in per cent, so the pixel boxes stay at 0.
        QTest::newRow("equal per cent") << "margin" << "4,4,4,4" << "%"
                                        << "margin" << true << true << "4,4,4,4" << "0,0,0,0" << "0,0,0" << true;
        // Unequal sides switch sync off; with it on, they would be levelled to the left one and
        // the item's margins lost.
        QTest::newRow("unequal per cent") << "margin" << "1,2,3,4" << "%"
                                          << "margin" << true << false << "1,2,3,4" << "0,0,0,0" << "1,1,1" << true;
        QTest::newRow("pixels") << "margin,round" << "7,7,7,7" << "px"
                                << "marginround" << false << true << "0,0,0,0" << "7,7,7,7" << "0,0,0" << true;
        // The boxes stop at 1000, but the item must keep its 1500. Showing a value the box has to
        // cut must not write the cut value back.
        QTest::newRow("pixels beyond the box") << "margin" << "1500,1500,1500,1500" << "px"
                                               << "margin" << false << true << "0,0,0,0" << "1000,1000,1000,1000"
                                               << "0,0,0" << true;
        QTest::newRow("unknown word") << "margin,frame" << "3,3,3,3" << "%"
                                      << "margin" << true << true << "3,3,3,3" << "0,0,0,0" << "0,0,0" << true;
        // With no known word the item counts as having no border, so the page opens on round and
        // overwrites margins and fill, hence false at the end. Round has no margin section, so the
        // columns in between are not compared.
        QTest::newRow("only unknown words") << "frame" << "3,3,3,3" << "%"
                                            << "round" << true << true << "0,0,0,0" << "0,0,0,0" << "0,0,0" << false;
    }
    void openingOnABorder()
    {
        QFETCH(QString, type);
        QFETCH(QString, margins);
        QFETCH(QString, unit);
        QFETCH(QString, button);
        QFETCH(bool, unitOn);
        QFETCH(bool, syncOn);
        QFETCH(QString, percent);
        QFETCH(QString, pixel);
        QFETCH(QString, editable);
        QFETCH(bool, kept);
        BorderRig r;
        r.item.setBorderType(type);
        const QStringList sides = margins.split(QLatin1Char(','));
        r.item.setMargins(QMargins(sides[0].toInt(), sides[1].toInt(), sides[2].toInt(), sides[3].toInt()), unit);
        // An opacity of 200 is neither of the page's own starting values, 0 and 255, so a fill
        // written by the page would show up in the comparison.
        r.item.setBackgroundBrush(CoBrush(QColor(10, 20, 30), QString(), 200));
        // Taken before the page reads the item, since updateFromItem() is the step that might
        // write to it.
        const QString before = marginsAndFillOf(r.item);
        r.page.updateFromItem();
        QCOMPARE(r.checkedType(), button);
        QCOMPARE(marginsAndFillOf(r.item) == before, kept);
        if (!r.shown(QStringLiteral("marginLeft") + (unitOn ? "" : "Pixel")))
            return; // no margin section
        QCOMPARE(r.checked("marginUnit"), unitOn);
        QCOMPARE(r.checked("marginSync"), syncOn);
        QCOMPARE(r.values(&BorderRig::percent), percent);
        QCOMPARE(r.values(&BorderRig::pixel), pixel);
        QCOMPARE(r.editable(), editable);
    }

    // With sync on both unit sets follow the left side; the unit switch chooses
    // the set the item gets and never converts one into the other.
    void marginSyncAndUnit()
    {
        BorderRig r;
        r.item.setBorderType(QStringLiteral("margin"));
        r.item.setMargins(QMargins(1, 2, 3, 4), QStringLiteral("px"));
        r.page.updateFromItem();
        QVERIFY(!r.checked("marginUnit"));
        QCOMPARE(r.values(&BorderRig::pixel), QStringLiteral("1,2,3,4"));
        QVERIFY(r.shown("marginTopPixel") && !r.shown("marginTop"));

        // Switching sync on levels the sides at once, without waiting for an edit: 1,2,3,4 becomes
        // 1,1,1,1 in the boxes and in the item.
        r.click("marginSync");
        QCOMPARE(r.editable(), QStringLiteral("0,0,0"));
        QCOMPARE(r.values(&BorderRig::pixel), QStringLiteral("1,1,1,1"));
        QCOMPARE(r.item.margins(), QMargins(1, 1, 1, 1));

        r.click("marginUnit");
        QVERIFY(r.shown("marginTop") && !r.shown("marginTopPixel"));
        // Typed into the left box only. The other three per cent boxes follow to 30, while the
        // pixel boxes keep the 1 they had.
        r.typeInto(r.percent(0), 30);
        QCOMPARE(r.values(&BorderRig::percent), QStringLiteral("30,30,30,30"));
        QCOMPARE(r.values(&BorderRig::pixel), QStringLiteral("1,1,1,1"));
        QCOMPARE(r.item.margins(), QMargins(30, 30, 30, 30));
        QCOMPARE(r.item.marginsUnit(), QStringLiteral("%"));

        // Going back to pixels needs no typing: the switch itself writes the kept pixel values and
        // their unit to the item.
        r.click("marginUnit");
        QCOMPARE(r.item.margins(), QMargins(1, 1, 1, 1));
        QCOMPARE(r.item.marginsUnit(), QStringLiteral("px"));

        // Sync off: each side on its own.
        r.click("marginSync");
        QCOMPARE(r.editable(), QStringLiteral("1,1,1"));
        // Index 2 is the right side, the third value of QMargins, so just that one becomes 90.
        r.typeInto(r.pixel(2), 90);
        QCOMPARE(r.item.margins(), QMargins(1, 1, 90, 1));
    }

    // Each type keeps its own values: a changed shadow angle comes back after
    // another type was used, which showed its own.
    void valuesStayWithTheirType()
    {
        BorderRig r;
        r.page.updateFromItem();
        r.type(QStringLiteral("shadow"));
        r.typeInto(r.spin(QStringLiteral("shadowAngle")), 120);
        QCOMPARE(r.item.shadowAngle(), 120);

        // This type hasn't been used yet, so it brings its own starting angle of 45. The box is
        // checked along with the item, as one could change without the other.
        r.type(QStringLiteral("roundshadow"));
        QCOMPARE(r.item.shadowAngle(), 45);
        QCOMPARE(r.spin(QStringLiteral("shadowAngle"))->value(), 45);

        r.type(QStringLiteral("shadow"));
        QCOMPARE(r.item.shadowAngle(), 120);
        QCOMPARE(r.spin(QStringLiteral("shadowAngle"))->value(), 120);

        // Margins typed under margin-and-round stay there, not under margin.
        r.type(QStringLiteral("marginround"));
        // Sync is on, since the starting margins are equal, so 12 typed on the left reaches all
        // four sides.
        r.typeInto(r.percent(0), 12);
        r.type(QStringLiteral("margin"));
        QCOMPARE(r.item.margins(), QMargins(5, 5, 5, 5));
        r.type(QStringLiteral("marginround"));
        QCOMPARE(r.item.margins(), QMargins(12, 12, 12, 12));
    }

    void cornersOff()
    {
        BorderRig r;
        r.page.updateFromItem();
        // All four corners start switched on, 15 together, so one click on each takes the value
        // down to 0.
        for (const char *corner : {"cornerTopLeft", "cornerTopRight", "cornerBottomLeft", "cornerBottomRight"})
            r.click(QLatin1String(corner));
        QCOMPARE(r.item.roundCorners(), 0);
        // Leaving round and coming back must return 0. No corners is a value to be remembered like
        // others, not a sign that nothing was set, which would bring back the starting 15.
        r.type(QStringLiteral("margin"));
        r.type(QStringLiteral("round"));
        QCOMPARE(r.item.roundCorners(), 0);
        for (const char *corner : {"cornerTopLeft", "cornerTopRight", "cornerBottomLeft", "cornerBottomRight"})
            QVERIFY(!r.checked(QLatin1String(corner)));
        // The cut corner type and the amount reach the item at once.
        r.click("cornerBottomRight");
        r.click("roundType");
        r.typeInto(r.spin(QStringLiteral("roundAmount")), 40);
        // Only the bottom right corner was switched on again, and its bit is 8.
        QCOMPARE(r.item.roundCorners(), 8);
        QCOMPARE(r.item.roundType(), 1);
        QCOMPARE(r.item.roundAmount(), 40);
    }

    void circleSwitch()
    {
        BorderRig r;
        r.page.updateFromItem();
        r.type(QStringLiteral("circlestroke"));
        QVERIFY(r.shown("strokeCircle"));
        // The switch moves the stroke type between 2, its state when on, and 1 when off. Both
        // differ from the 0 of a stroke without the ellipse.
        r.click("strokeCircle");
        QCOMPARE(r.item.strokeType(), 1);
        r.click("strokeCircle");
        QCOMPARE(r.item.strokeType(), 2);
        r.typeInto(r.spin(QStringLiteral("strokeAmount")), 35);
        QCOMPARE(r.item.strokeAmount(), 35);

        r.type(QStringLiteral("roundstroke"));
        QVERIFY(!r.shown("strokeCircle"));
        QCOMPARE(r.item.strokeType(), 0);
        // Reopened on an ellipse crop, the switch shows off.
        r.item.setBorderType(QStringLiteral("stroke,shadow,ellipse"));
        // The item is changed behind the page's back, and the page learns of it only through the
        // updateFromItem() that follows. It must then show 1 as off and not put its own 2 back.
        r.item.setStroke(1, 10);
        r.page.updateFromItem();
        QCOMPARE(r.checkedType(), QStringLiteral("circlestrokeshadow"));
        QVERIFY(r.shown("strokeCircle"));
        QVERIFY(!r.checked("strokeCircle"));
        QCOMPARE(r.item.strokeType(), 1);
    }

    // A fill picked while the fill is transparent shows at full opacity.
    void brushOnATransparentFill()
    {
        BorderRig r;
        r.page.updateFromItem();
        QCOMPARE(r.item.backgroundBrush().opacity(), 0);
        auto *brush = r.control<CoBrushButton>(QStringLiteral("backgroundBrush"));
        // Pressing the colour button is enough; no colour is chosen in this test. If a popup has
        // opened it is closed, so that it doesn't stay up over the page.
        QTest::mouseClick(brush->colorButton(), Qt::LeftButton);
        if (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
        QCOMPARE(r.item.backgroundBrush().opacity(), 255);
        // The button must show the raised opacity too, or it would disagree with the item about
        // the same brush.
        QCOMPARE(brush->brush().opacity(), 255);
    }

    // Pressing the item's own type again reads the item and writes nothing into
    // the sections of that type.
    void reselectingKeepsTheItem()
    {
        BorderRig r;
        r.item.setBorderType(QStringLiteral("round,shadow"));
        r.item.setMargins(QMargins(), QStringLiteral("px"));
        // The values set here differ from the page's starting ones, such as amount 10, corners 15
        // and angle 45, so a starting value written by mistake would change the text. Corners 5
        // means top left and bottom left.
        r.item.setRound(1, 33, 5);
        r.item.setShadowEnabled(true);
        r.item.setShadowAngle(120);
        // The distance is in pixels and the blur in per cent, so the two units must be read
        // separately.
        r.item.setShadowDistance(7, QStringLiteral("px"));
        r.item.setShadowBlurRadius(20, QStringLiteral("%"));
        r.item.setShadowColor(QColor(200, 0, 0, 128));
        r.item.setBackgroundBrush(CoBrush(QColor(0, 0, 255), QString(), 90));
        const QString before = borderOf(r.item);
        r.page.updateFromItem();
        QCOMPARE(borderOf(r.item), before);
        // The button is already checked, so pressing it must not put the type's remembered or
        // starting values over those of the item.
        r.type(QStringLiteral("roundshadow"));
        QCOMPARE(borderOf(r.item), before);
        QCOMPARE(r.spin(QStringLiteral("roundAmount"))->value(), 33);
        QVERIFY(r.checked("roundType"));
        QVERIFY(r.checked("cornerTopLeft") && !r.checked("cornerTopRight") && r.checked("cornerBottomLeft"));
        QCOMPARE(r.spin(QStringLiteral("shadowAngle"))->value(), 120);
        // Off means pixels: the value 7 is then in the pixel box, and the per cent box is hidden.
        QVERIFY(!r.checked("shadowDistanceUnit"));
        QCOMPARE(r.spin(QStringLiteral("shadowDistancePixel"))->value(), 7);
        QVERIFY(r.shown("shadowDistancePixel") && !r.shown("shadowDistance"));
        QCOMPARE(r.control<CoColorButton>(QStringLiteral("shadowColor"))->color(), QColor(200, 0, 0, 128));
        QVERIFY(!r.shown("marginLeft") && !r.shown("strokeAmount"));
    }
};

LV_TEST_CLASS(TstBorderPage)
#include "tst_borderpage.moc"
