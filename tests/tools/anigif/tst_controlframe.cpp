/*
 * Drives the control column of the Animated GIF tab with mouse and keyboard, then checks what the
 * preview, the frame list and the stored settings took from it. Each test builds its own
 * AniGifTab, operates a control through the AniGifControlFrame accessors, and reads the outcome
 * back from the preview or the model. Sizes go from a choice button to a box to the preview's GIF
 * size, and then back into all the size controls. Times and effects go through a popup menu and
 * reach the frames only through its apply buttons. The "AniGif/Time" setting outlives a tab, so it
 * is reset before each test.
 */
#include "AniGifTabFixture.h"
#include "TestModal.h"

#include "AniGifControlFrame.h"
#include "AniGifListItemMenuWidget.h"
#include "CoFontComboBox.h"
#include "CoIconButton.h"
#include "CoPopup.h"
#include "CoResource.h"
#include "CoSliderBox.h"
#include "WidgetGallery.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QTextEdit>

namespace {

using AniGifFixture::AniGifTab;

// Every size control's text, in the order width box, derived height, derived
// width, height box, free width, free height.
QStringList sizeTexts(AniGifControlFrame *c)
{
    // The order alternates width and height, so a GIF of w x h reads as w, h, w, h, w, h whichever
    // choice is active. derivedFromFirstFrame compares against exactly this pattern, so a
    // reordering here has to be made there too.
    return {c->widthBox()->currentText(),    c->derivedHeightLabel()->text(), c->derivedWidthLabel()->text(),
            c->heightBox()->currentText(),   c->freeWidthBox()->currentText(), c->freeHeightBox()->currentText()};
}

// Empties a size box and types text into it, digit by digit, noting the GIF
// size after each key.
QList<QSize> typeSize(AniGifTab &t, QComboBox *box, const QString &text)
{
    // The line edit's text is selected and deleted by a real key, so the box goes through the same
    // edits as under a user's hands. With an empty text the loop does not run: the box stays empty
    // and the returned list has no sizes.
    box->setFocus();
    box->lineEdit()->selectAll();
    QTest::keyClick(box->lineEdit(), Qt::Key_Backspace);
    QList<QSize> sizes;
    for (const QChar &c : text) {
        QTest::keyClicks(box->lineEdit(), QString(c));
        // The size is read after each single key, because partial numbers matter: typing 240
        // passes through 2, which is refused, and 24, which is already a valid size.
        sizes << t.preview()->gifSize();
    }
    return sizes;
}

// The ids are 0 for a given width, 1 for a given height and 2 for both sides free. A size box is
// enabled only under its own choice, so tests click the choice before they type.
void clickChoice(AniGifControlFrame *c, int id)
{
    QTest::mouseClick(c->sizeGroup()->button(id), Qt::LeftButton);
}

} // namespace

// Qt Test runs the private slots in the order of their declaration, and a slot named with _data
// supplies the rows for the test of the same name. The theme and resources loaded by
// controlsFitTheColumn are set through CoResource and are not undone here, so a test added after
// it would run with them in place.
class TstControlFrame : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before every test and every data row. Without it, the 800 or 1500 stored by the apply
    // tests would become the default time of the next tab, and start() would not find its 500.
    void init() { CoConfig::setValue(QStringLiteral("AniGif/Time"), QVariant()); }

    // The state of a new tab without frames: a given width of 500, the same number in all six size
    // controls, and only the width box enabled. The button shows seconds while the preview holds
    // milliseconds, so 500 reads as 0.50.
    void start()
    {
        AniGifTab t;
        AniGifControlFrame *c = t.tab.controlFrame();
        QCOMPARE(c->objectName(), QStringLiteral("tabControlArea"));
        QVERIFY(c->isVisible());
        QVERIFY(c->timeButton()->text().contains(QStringLiteral("0.50")));
        QCOMPARE(c->sizeGroup()->checkedId(), 0);
        QCOMPARE(sizeTexts(c), QVector<QString>(6, QStringLiteral("500")).toList());
        QCOMPARE(t.preview()->gifSize(), QSize(500, 500));
        QVERIFY(c->widthBox()->isEnabled() && !c->heightBox()->isEnabled() && !c->freeWidthBox()->isEnabled());
        QCOMPARE(c->fontScaleBox()->currentText(), QStringLiteral("100%"));
        QCOMPARE(t.preview()->defaultTime(), 500);
        // The column sits at the right of the preview.
        QVERIFY(c->geometry().left() >= t.preview()->geometry().right());
    }

    // The default time comes from the setting, held to what the time box offers.
    void storedTime_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("time");
        QTest::addColumn<QString>("shown");
        // Stored values are milliseconds and the button shows seconds with two decimals. The
        // limits are 10 and 30000, so 99999 is cut to 30000 and 0 is raised to 10 rather than
        // replaced by the usual 500.
        QTest::newRow("1.25 s") << 1250 << 1250 << "1.25";
        QTest::newRow("above the box") << 99999 << 30000 << "30.00";
        QTest::newRow("none") << 0 << 10 << "0.01";
    }
    void storedTime()
    {
        QFETCH(int, stored);
        QFETCH(int, time);
        QFETCH(QString, shown);
        // The setting has to be in place before the tab is built, since the default is checked
        // straight after construction with nothing in between to read it again.
        CoConfig::setValue(QStringLiteral("AniGif/Time"), stored);
        AniGifTab t;
        QCOMPARE(t.preview()->defaultTime(), time);
        QVERIFY(t.tab.controlFrame()->timeButton()->text().contains(shown));
    }

    // Typed sizes count once the validator accepts them (24 .. 1280); a number
    // above the range, which no further digit brings back, is the largest size at
    // once, and the box shows it.
    void typedSizes_data()
    {
        QTest::addColumn<int>("choice");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QList<QSize>>("sizes"); // after each key
        QTest::addColumn<QString>("shown");
        // Traced key by key: 2 and 20 are below 24, so the GIF keeps 500; 200 is in range and
        // counts; 2000 is above 1280 and becomes 1280. Without frames both sides are equal, so
        // each entry is a square.
        QTest::newRow("width 2000") << 0 << "2000"
                                    << QList<QSize>{{500, 500}, {500, 500}, {200, 200}, {1280, 1280}} << "1280";
        QTest::newRow("width 240") << 0 << "240" << QList<QSize>{{500, 500}, {24, 24}, {240, 240}} << "240";
        // 1281 and 1280 give the same sizes at every key. They differ only in that the box has to
        // replace the typed 1281 with 1280.
        QTest::newRow("width 1281") << 0 << "1281"
                                    << QList<QSize>{{500, 500}, {500, 500}, {128, 128}, {1280, 1280}} << "1280";
        QTest::newRow("width 1280") << 0 << "1280"
                                    << QList<QSize>{{500, 500}, {500, 500}, {128, 128}, {1280, 1280}} << "1280";
        QTest::newRow("height 640") << 1 << "640" << QList<QSize>{{500, 500}, {64, 64}, {640, 640}} << "640";
        QTest::newRow("height 9000") << 1 << "9000" << QList<QSize>{{500, 500}, {90, 90}, {900, 900}, {1280, 1280}}
                                     << "1280";
    }

    void typedSizes()
    {
        QFETCH(int, choice);
        QFETCH(QString, typed);
        QFETCH(QList<QSize>, sizes);
        AniGifTab t;
        AniGifControlFrame *c = t.tab.controlFrame();
        clickChoice(c, choice);
        QComboBox *box = choice == 0 ? c->widthBox() : c->heightBox();
        // Comparing whole lists also checks their length, so there must be one expected size for
        // each typed character.
        QCOMPARE(typeSize(t, box, typed), sizes);
        // The box shows the size the GIF takes; the others mirror it.
        QTEST(box->currentText(), "shown");
        // The last size is taken from the row, so a row for this test needs at least one typed
        // character.
        QCOMPARE(c->derivedWidthLabel()->text(), QString::number(sizes.last().width()));
    }

    // A box left (Return, or the focus gone with Tab) with a text the size cannot
    // take: a number below the range is the smallest size, one above it the
    // largest, an empty box shows the size again.
    void sizeTextsLeftOutOfRange_data()
    {
        QTest::addColumn<int>("choice");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("key");
        QTest::addColumn<QSize>("gif");
        QTest::addColumn<QString>("shown");
        QTest::newRow("width 2, Return") << 0 << "2" << int(Qt::Key_Return) << QSize(24, 24) << "24";
        QTest::newRow("width 2, Tab") << 0 << "2" << int(Qt::Key_Tab) << QSize(24, 24) << "24";
        QTest::newRow("width emptied, Tab") << 0 << "" << int(Qt::Key_Tab) << QSize(500, 500) << "500";
        QTest::newRow("height 0, Return") << 1 << "0" << int(Qt::Key_Return) << QSize(24, 24) << "24";
        // Only the side that was typed is corrected in the free choice: 5 becomes 24 while the
        // height keeps 500. In the width and height choices above, the other side follows, which
        // gives 24 x 24.
        QTest::newRow("free width 5, Enter") << 2 << "5" << int(Qt::Key_Enter) << QSize(24, 500) << "24";
        QTest::newRow("free height emptied, Return") << 3 << "" << int(Qt::Key_Return) << QSize(500, 500) << "500";
    }

    void sizeTextsLeftOutOfRange()
    {
        QFETCH(int, choice);
        QFETCH(QString, typed);
        QFETCH(int, key);
        AniGifTab t;
        // The window has to be active, or QApplication::focusWidget() would not report the box and
        // leaving it with Tab would move no focus.
        t.activate();
        AniGifControlFrame *c = t.tab.controlFrame();
        // The rows number four boxes but there are three choices. Both free boxes, 2 and 3, belong
        // to choice 2, so the number is capped before it is used as a button id.
        clickChoice(c, qMin(choice, 2));
        QComboBox *boxes[] = {c->widthBox(), c->heightBox(), c->freeWidthBox(), c->freeHeightBox()};
        QComboBox *box = boxes[choice];
        typeSize(t, box, typed);
        // Every text in the rows is empty or below 24, so typing alone must leave the size as it
        // was. The correction may come only with the key that leaves the box.
        QCOMPARE(t.preview()->gifSize(), QSize(500, 500));
        // The box holds the focus (its edit passes the focus on to it): the keys go
        // to it.
        QCOMPARE(QApplication::focusWidget(), box);
        // The key is stored as an int in the data column and is turned back into a Qt::Key here.
        QTest::keyClick(box, Qt::Key(key));
        QTEST(t.preview()->gifSize(), "gif");
        QTEST(box->currentText(), "shown");
    }

    // Both sides typed in the free boxes.
    void freeSize()
    {
        AniGifTab t;
        AniGifControlFrame *c = t.tab.controlFrame();
        t.addFrames({500}, QSize(1920, 1080));
        clickChoice(c, 2);
        QVERIFY(c->freeWidthBox()->isEnabled() && c->freeHeightBox()->isEnabled() && !c->widthBox()->isEnabled());
        typeSize(t, c->freeWidthBox(), QStringLiteral("640"));
        typeSize(t, c->freeHeightBox(), QStringLiteral("90"));
        // 640 x 90 is far from the frame's 16:9, which shows that the free choice does not keep
        // the frame's proportions.
        QCOMPARE(t.preview()->gifSize(), QSize(640, 90));
        QCOMPARE(c->derivedHeightLabel()->text(), QStringLiteral("90"));
    }

    // The first frame's size bounds the derived size, and the boxes show it.
    void derivedFromFirstFrame_data()
    {
        QTest::addColumn<QSize>("frame");
        QTest::addColumn<int>("choice");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QSize>("gif");
        // A frame is not enlarged: asking for 500 from a frame 320 wide gives 320 x 200, and the
        // box that was typed into shows 320 as well.
        QTest::newRow("320 wide, 500 asked") << QSize(320, 200) << 0 << "500" << QSize(320, 200);
        // 300 * 1920 / 1080 is 533.33 and is expected as 534, while the next row's 500 * 1080 /
        // 1920 is 281.25 and is expected as 281. The two are not rounded alike, so a change to the
        // scaling arithmetic shows up in these rows.
        QTest::newRow("1920 x 1080, height 300") << QSize(1920, 1080) << 1 << "300" << QSize(534, 300);
        QTest::newRow("1920 x 1080, width 500") << QSize(1920, 1080) << 0 << "500" << QSize(500, 281);
        QTest::newRow("4000 x 3000, height 300") << QSize(4000, 3000) << 1 << "300" << QSize(400, 300);
    }

    void derivedFromFirstFrame()
    {
        QFETCH(QSize, frame);
        QFETCH(int, choice);
        QFETCH(QString, typed);
        QFETCH(QSize, gif);
        AniGifTab t;
        AniGifControlFrame *c = t.tab.controlFrame();
        t.addFrames({500}, frame);
        clickChoice(c, choice);
        typeSize(t, choice == 0 ? c->widthBox() : c->heightBox(), typed);
        QCOMPARE(t.preview()->gifSize(), gif);
        const QString w = QString::number(gif.width());
        const QString h = QString::number(gif.height());
        QCOMPARE(sizeTexts(c), (QStringList{w, h, w, h, w, h}));
    }

    // With nothing selected only "apply to all" is offered. Applying closes the popup, writes the
    // time to every frame, and makes it the default in the preview, in the setting and on the
    // button.
    void applyTimeToAll()
    {
        AniGifTab t;
        AniGifControlFrame *c = t.tab.controlFrame();
        t.addFrames({300, 400, 500});
        t.selectRows({});
        QTest::mouseClick(c->timeButton(), Qt::LeftButton);
        QVERIFY(c->timePopup() && c->timePopup()->isVisible());
        AniGifListItemMenuWidget *menu = c->timeMenu();
        QCOMPARE(menu->time(), 500);
        QVERIFY(!menu->applyToSelectedButton()->isEnabled());
        QVERIFY(menu->applyToAllButton()->isEnabled());
        QAbstractSpinBox *spin = menu->timeBox()->spinBoxWidget();
        spin->setFocus();
        spin->selectAll();
        QTest::keyClicks(spin, QStringLiteral("0.80"));
        QTest::keyClick(spin, Qt::Key_Return);
        // The typed 0.80 seconds is awaited as 800 milliseconds, so the menu may take the value
        // over a little after the Return key.
        QVERIFY(LvTest::waitFor([&] { return menu->time() == 800; }, 3000));
        // Nothing changes before an apply button.
        QCOMPARE(t.times(), (QList<int>{300, 400, 500}));
        QTest::mouseClick(menu->applyToAllButton(), Qt::LeftButton);
        QVERIFY(!c->timePopup()->isVisible());
        QCOMPARE(t.times(), (QList<int>{800, 800, 800}));
        QCOMPARE(t.preview()->defaultTime(), 800);
        QCOMPARE(CoConfig::intValue(QStringLiteral("AniGif/Time"), 0), 800);
        QVERIFY(c->timeButton()->text().contains(QStringLiteral("0.80")));
        // A new frame takes the new default.
        t.model()->loadImages({qMakePair(AniGifFixture::solid(QSize(8, 8), Qt::red), QStringLiteral("n.png"))}, -1,
                              nullptr, nullptr);
        QCOMPARE(t.times().last(), 800);
    }

    // Only the selected row changes, yet the applied time is still stored as the setting, just as
    // when it is applied to all.
    void applyTimeToSelected()
    {
        AniGifTab t;
        AniGifControlFrame *c = t.tab.controlFrame();
        t.addFrames({300, 400, 500});
        t.selectRows({1});
        QTest::mouseClick(c->timeButton(), Qt::LeftButton);
        AniGifListItemMenuWidget *menu = c->timeMenu();
        QVERIFY(menu->applyToSelectedButton()->isEnabled());
        menu->setTime(1500);
        QTest::mouseClick(menu->applyToSelectedButton(), Qt::LeftButton);
        QCOMPARE(t.times(), (QList<int>{300, 1500, 500}));
        QCOMPARE(CoConfig::intValue(QStringLiteral("AniGif/Time"), 0), 1500);
    }

    void effectPopup_data()
    {
        QTest::addColumn<QList<int>>("effects");
        QTest::addColumn<int>("shown");
        QTest::addColumn<bool>("applicable");
        QTest::newRow("all fade") << QList<int>{AniGifListItem::Fade, AniGifListItem::Fade} << int(AniGifListItem::Fade)
                                  << true;
        // Frames with different effects show none of them, given as -1, and neither apply button
        // works until an effect is chosen. That differs from 0, which is the effect None shared by
        // all frames and can be applied.
        QTest::newRow("mixed") << QList<int>{AniGifListItem::Fade, AniGifListItem::Zoom} << -1 << false;
        QTest::newRow("none") << QList<int>{0, 0} << 0 << true;
    }

    void effectPopup()
    {
        QFETCH(QList<int>, effects);
        QFETCH(int, shown);
        QFETCH(bool, applicable);
        AniGifTab t;
        AniGifControlFrame *c = t.tab.controlFrame();
        t.addFrames({500, 500});
        for (int row = 0; row < effects.size(); ++row)
            t.setEffect(row, effects.at(row));
        // Only the first frame is selected, but the mixed row still expects -1, so the effect
        // shown is not taken from the selection alone.
        t.selectRows({0});
        QTest::mouseClick(c->effectButton(), Qt::LeftButton);
        QVERIFY(c->effectPopup() && c->effectPopup()->isVisible());
        AniGifListItemMenuWidget *menu = c->effectMenu();
        QCOMPARE(int(menu->effect()), shown);
        QCOMPARE(menu->applyToAllButton()->isEnabled(), applicable);
        QCOMPARE(menu->applyToSelectedButton()->isEnabled(), applicable);
        // Choosing slide left and applying to all sets every frame, and not the default.
        QAbstractButton *slide = menu->effectButtons()->button(AniGifListItem::SlideLeft);
        QVERIFY(slide);
        QTest::mouseClick(slide, Qt::LeftButton);
        // Choosing an effect enables the button in every row, including the mixed one where it was
        // disabled on opening.
        QVERIFY(menu->applyToAllButton()->isEnabled());
        QTest::mouseClick(menu->applyToAllButton(), Qt::LeftButton);
        QVERIFY(!c->effectPopup()->isVisible());
        for (int row = 0; row < 2; ++row)
            QCOMPARE(t.model()->index(row, 0).data(AniGifListModel::EffectRole).toInt(), int(AniGifListItem::SlideLeft));
        QCOMPARE(int(t.preview()->defaultEffect()), int(AniGifListItem::None));
    }

    // Covers the caption's text, its place, its scale and its outline. Each control acts on the
    // preview at once, with no apply button in between.
    void caption()
    {
        AniGifTab t;
        AniGifControlFrame *c = t.tab.controlFrame();
        QTest::keyClicks(c->captionEdit(), QStringLiteral("Hello"));
        QCOMPARE(t.preview()->text(), QStringLiteral("Hello"));
        QTest::keyClick(c->captionEdit(), Qt::Key_Return);
        QTest::keyClicks(c->captionEdit(), QStringLiteral("you"));
        QCOMPARE(t.preview()->text(), QStringLiteral("Hello\nyou"));

        // A position is a column and a row, each from 0 to 2, so (1, 1) is the middle and the
        // default. With the nine buttons in row order, index 8 is (2, 2) and index 1 is (1, 0).
        QCOMPARE(t.preview()->textPosition(), QPoint(1, 1));
        QAbstractButton *checked = c->anchorGroup()->checkedButton();
        QVERIFY(checked);
        QCOMPARE(checked->property("_position").toPoint(), QPoint(1, 1));
        const QList<QAbstractButton *> anchors = c->anchorGroup()->buttons();
        QCOMPARE(anchors.size(), 9);
        // The grid runs row by row: the last button is the bottom right.
        QTest::mouseClick(anchors.last(), Qt::LeftButton);
        QCOMPARE(t.preview()->textPosition(), QPoint(2, 2));
        QTest::mouseClick(anchors.at(1), Qt::LeftButton);
        QCOMPARE(t.preview()->textPosition(), QPoint(1, 0));
        // The tooltip may hold either the text's key or its English wording, so the check passes
        // with or without translated texts loaded.
        QVERIFY(anchors.at(1)->toolTip().contains(QStringLiteral("object/anchor.topcenter")) ||
                anchors.at(1)->toolTip().contains(QStringLiteral("Top")));

        // "75%" from the scale box's list.
        QComboBox *scale = c->fontScaleBox();
        scale->setFocus();
        const int at = scale->findText(QStringLiteral("75%"));
        // Down only moves forward, so 75% has to come after the current entry. The check also
        // fails when the entry is missing, since findText then returns -1.
        QVERIFY(at > scale->currentIndex());
        // The start index is read once and the target is fixed, so the number of presses stays
        // right while each press moves the box's own current index.
        for (int i = scale->currentIndex(); i < at; ++i)
            QTest::keyClick(scale, Qt::Key_Down);
        QCOMPARE(t.preview()->textFontScale(), 75);

        QVERIFY(!t.preview()->textOutline());
        // The click goes near the left edge, where the check mark is. A QCheckBox reacts only over
        // its mark and label, so a click in the middle of a wide box could miss.
        QTest::mouseClick(c->outlineBox(), Qt::LeftButton, {}, QPoint(6, c->outlineBox()->height() / 2));
        QVERIFY(t.preview()->textOutline());
    }

    // In the program's style the column is 250 pixels wide (and its border); every control in it
    // lies wholly inside, with the column's inset on both sides.
    void controlsFitTheColumn_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::newRow("basic") << QStringLiteral("basic");
        QTest::newRow("darkgray") << QStringLiteral("darkgray");
    }
    void controlsFitTheColumn()
    {
        QFETCH(QString, theme);
        QVERIFY(CoResource::loadBinaryResource(CoResource::defaultBundlePath()));
        QVERIFY(CoResource::setTheme(theme));
        AniGifTab t(QSize(1000, 700));
        QVERIFY(Gallery::applyStyle(&t.tab));
        // Lets the pending style and layout events run, so that the geometry read below is the
        // final one.
        QCoreApplication::processEvents();
        AniGifControlFrame *c = t.tab.controlFrame();
        QVERIFY2(c->width() >= 250 && c->width() <= 252, qPrintable(QString::number(c->width())));
        const QList<QWidget *> controls = {c->widthBox(),   c->heightBox(),   c->freeWidthBox(),
                                           c->freeHeightBox(), c->captionEdit(), c->fontBox(),
                                           c->fontScaleBox(), c->outlineBox()};
        for (QWidget *w : controls) {
            // Controls may sit inside nested widgets, so each rectangle is mapped into the
            // column's coordinates before it is compared.
            const QRect inColumn(w->mapTo(c, QPoint(0, 0)), w->size());
            // Both sides keep 4 pixels free. QRect::right() is the last pixel inside, so in a
            // column 250 wide it may be at most 245, which leaves 246 to 249 clear, as 0 to 3 are
            // on the left.
            QVERIFY2(inColumn.left() >= 4 && inColumn.right() <= c->width() - 5,
                     qPrintable(QStringLiteral("%1 at %2..%3 of %4")
                                    .arg(w->objectName())
                                    .arg(inColumn.left())
                                    .arg(inColumn.right())
                                    .arg(c->width())));
        }
    }
};

LV_TEST_CLASS(TstControlFrame)
#include "tst_controlframe.moc"
