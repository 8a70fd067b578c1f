/*
 * Checks that ImageSizeWidget keeps its pixel, inch and centimetre fields in step and that
 * DpiComboBox snaps a resolution to one of its items. A test types into a pixel box or sets a spin
 * box, then reads the other fields as shown text and the sizeChanged signals. Pixels are the value
 * behind it all: lengths follow from pixels and resolution, and a typed length is turned into
 * whole pixels first. Maxima are set before values, since typing beyond a maximum has no effect.
 */
#include "LvTest.h"

#include "DpiComboBox.h"
#include "ImageSizeWidget.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStackedWidget>

// The image size fields in pixels, inches and centimetres, and the resolution
// chooser's snapping.
class TstImageSize : public QObject
{
    Q_OBJECT

    struct Fields
    {
        QComboBox *width;
        QComboBox *height;
        QDoubleSpinBox *inchWidth;
        QDoubleSpinBox *inchHeight;
        QDoubleSpinBox *cmWidth;
        QDoubleSpinBox *cmHeight;
        DpiComboBox *dpi;
    };

    static Fields fields(ImageSizeWidget &w)
    {
        // The order has to match the members of Fields. Neighbours share a type, so a swapped
        // width and height would still compile.
        return {LvTest::child<QComboBox>(&w, "widthCombo"),   LvTest::child<QComboBox>(&w, "heightCombo"),
                LvTest::child<QDoubleSpinBox>(&w, "inchWidth"), LvTest::child<QDoubleSpinBox>(&w, "inchHeight"),
                LvTest::child<QDoubleSpinBox>(&w, "cmWidth"),   LvTest::child<QDoubleSpinBox>(&w, "cmHeight"),
                LvTest::child<DpiComboBox>(&w, "dpiCombo")};
    }

    // What the user sees in a field.
    static QString shown(QDoubleSpinBox *box) { return box->textFromValue(box->value()); }

    // Replaces the text of a pixel box as the user would, key by key.
    static void type(QComboBox *combo, const QString &text)
    {
        // Each key changes the text, so typing "3000" passes through 3, 30 and 300 and may signal
        // on the way. Tests therefore look at the last signal and not at the count.
        combo->lineEdit()->selectAll();
        QTest::keyClick(combo->lineEdit(), Qt::Key_Backspace);
        QTest::keyClicks(combo->lineEdit(), text);
    }

private Q_SLOTS:
    void dpiSnapping_data()
    {
        QTest::addColumn<int>("given");
        QTest::addColumn<int>("selected");
        QTest::newRow("listed") << 72 << 72;
        // 84 is 12 away from both 72 and 96, and the larger wins. 83 is 11 from 72 and 13 from 96,
        // so it goes down.
        QTest::newRow("equal gap takes the larger") << 84 << 96;
        QTest::newRow("nearer the smaller") << 83 << 72;
        QTest::newRow("between 240 and 300") << 250 << 240;
        // 1800 is 600 away from both 1200 and 2400 and goes up; 1799 is 599 from 1200 and goes
        // down.
        QTest::newRow("equal gap at the top") << 1800 << 2400;
        QTest::newRow("just below the gap") << 1799 << 1200;
        QTest::newRow("above the last") << 5000 << 2400;
        QTest::newRow("far above") << 10000 << 2400;
        QTest::newRow("below the first") << 1 << 72;
        // Zero and below count as "no resolution given" and get the default, while 1 is a real
        // value and snaps to the nearest item, 72.
        QTest::newRow("zero means 300") << 0 << 300;
        QTest::newRow("negative means 300") << -5 << 300;
    }

    void dpiSnapping()
    {
        QFETCH(int, given);
        DpiComboBox combo;
        combo.setDpi(given);
        QTEST(combo.dpi(), "selected");
    }

    void dpiItems()
    {
        DpiComboBox combo;
        // The number is read from the item's data, because the text of some items carries a
        // description after it.
        QList<int> values;
        for (int i = 0; i < combo.count(); ++i)
            values << combo.itemData(i).toInt();
        QCOMPARE(values, QList<int>({72, 96, 100, 120, 144, 150, 160, 170, 180, 200, 240, 300, 320, 350, 400, 500,
                                     600, 1200, 2400}));
        QCOMPARE(combo.itemText(0), QString("72 dpi - resize/monitorresolution"));
        QCOMPARE(combo.itemText(1), QString("96 dpi"));
        QCOMPARE(combo.itemText(11), QString("300 dpi - resize/printerresolution"));
        QSignalSpy changed(&combo, &DpiComboBox::dpiChanged);
        // This call counts as the one change, so a bare combo box doesn't start at 300; the widget
        // sets that itself.
        combo.setDpi(300);
        combo.setDpi(305); // snaps to the item already current
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().first().toInt(), 300);
    }

    void aNewWidgetShows300DpiUnannounced()
    {
        ImageSizeWidget w;
        const Fields f = fields(w);
        QCOMPARE(w.dpi(), 300);
        QCOMPARE(w.type(), 0);
        // Type 0 is the pixel page, where a resolution has no bearing on the size, so the chooser
        // and its label are disabled.
        QVERIFY(!f.dpi->isEnabled());
        QVERIFY(!LvTest::child<QLabel>(&w, "resolutionLabel")->isEnabled());
        QCOMPARE(f.width->maxVisibleItems(), 22);
        QCOMPARE(f.width->itemText(0), QString("100"));
        QCOMPARE(f.width->itemText(f.width->count() - 1), QString("8000"));
    }

    void pixelsToInchesAndBack()
    {
        ImageSizeWidget w;
        const Fields f = fields(w);
        w.setMaxSizePx(20000, 20000);
        QSignalSpy changed(&w, &ImageSizeWidget::sizeChanged);
        type(f.width, "3000");
        // 3000 pixels at 300 dpi are 10 inches, and 10 * 2.54 is 25.40 cm.
        QCOMPARE(shown(f.inchWidth), QString("10.000"));
        QCOMPARE(shown(f.cmWidth), QString("25.40"));
        QCOMPARE(changed.last(), QVariantList({3000, 100}));
        // The other way round: 2.5 * 300 is 750 pixels, and 2.5 * 2.54 is 6.35 cm. The height
        // keeps its initial 100.
        f.inchWidth->setValue(2.5);
        QCOMPARE(f.width->currentText(), QString("750"));
        QCOMPARE(shown(f.cmWidth), QString("6.35"));
        QCOMPARE(shown(f.inchWidth), QString("2.500"));
        QCOMPARE(w.sizePx(), QSize(750, 100));
        QCOMPARE(changed.last(), QVariantList({750, 100}));
    }

    void centimetresRoundToWholePixels()
    {
        ImageSizeWidget w;
        const Fields f = fields(w);
        w.setMaxSizePx(20000, 20000);
        w.setDpi(72);
        w.setType(2);
        f.cmHeight->setValue(1.0);
        // 72 / 2.54 is 28.35 pixels, rounded to 28, and the inches come from the rounded value: 28
        // / 72 is 0.389.
        QCOMPARE(f.height->currentText(), QString("28"));
        QCOMPARE(shown(f.inchHeight), QString("0.389"));
        // 28 pixels would be 0.99 cm, but the field being edited keeps what was entered. Rewriting
        // it would change the number under the user's hands.
        QCOMPARE(shown(f.cmHeight), QString("1.00"));
    }

    void aspectRatioCouplesTheSides()
    {
        ImageSizeWidget w;
        const Fields f = fields(w);
        w.setMaxSizePx(20000, 20000);
        w.setSizePx(4000, 3000);
        QSignalSpy changed(&w, &ImageSizeWidget::sizeChanged);
        w.setAspectRatio(4000, 3000);
        // Setting a ratio is silent and leaves the sizes alone; it takes effect with the next
        // edit.
        QCOMPARE(changed.count(), 0);
        type(f.width, "1000");
        QCOMPARE(f.height->currentText(), QString("750"));
        QCOMPARE(shown(f.inchHeight), QString("2.500"));
        type(f.height, "1001");
        // 1001 * 4000 / 3000 is 1334.67, rounded to 1335. The side that was typed stays exact.
        QCOMPARE(f.width->currentText(), QString("1335"));
        QCOMPARE(changed.last(), QVariantList({1335, 1001}));

        // A ratio of 0 by 0 uncouples the sides, so the height keeps its 1001 below.
        w.setAspectRatio(0, 0);
        type(f.width, "500");
        QCOMPARE(f.height->currentText(), QString("1001"));
    }

    void changingTheResolutionKeepsThePixels()
    {
        ImageSizeWidget w;
        const Fields f = fields(w);
        w.setMaxSizePx(20000, 20000);
        w.setSizePx(3000, 2000);
        w.setType(1);
        QVERIFY(f.dpi->isEnabled());
        QSignalSpy changed(&w, &ImageSizeWidget::sizeChanged);
        w.setDpi(72);
        // 3000 / 72 and 2000 / 72: the lengths give way, the pixels stay.
        QCOMPARE(shown(f.inchWidth), QString("41.667"));
        QCOMPARE(shown(f.inchHeight), QString("27.778"));
        QCOMPARE(w.sizePx(), QSize(3000, 2000));
        // A new resolution is announced through sizeChanged too, with the same pixels as before.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first(), QVariantList({3000, 2000}));
    }

    void maximaBoundTheFields()
    {
        ImageSizeWidget w;
        const Fields f = fields(w);
        w.setMaxSizePx(20000, 0);
        // The limits follow from pixels at 300 dpi: one pixel is 0.003 inches and 20000 are 66.667
        // inches, or 169.33 cm.
        QCOMPARE(f.inchWidth->minimum(), 0.003);
        QCOMPARE(f.inchWidth->maximum(), 66.667);
        // A maximum of 0 leaves the field just its minimum of one pixel.
        QCOMPARE(f.inchHeight->maximum(), 0.003);
        QCOMPARE(f.cmWidth->maximum(), 169.33);

        // Typing beyond a maximum changes nothing.
        QSignalSpy changed(&w, &ImageSizeWidget::sizeChanged);
        type(f.height, "2");
        QCOMPARE(changed.count(), 0);
        // Emptying the box and typing letters give no number, so neither is announced.
        type(f.width, "abc");
        QCOMPARE(changed.count(), 0);

        // setSizePx shows any size as given.
        w.setSizePx(30000, 500);
        // 30000 is above the maximum of 20000: the limit holds for typing, not for this call.
        QCOMPARE(w.sizePx(), QSize(30000, 500));
        QCOMPARE(changed.last(), QVariantList({30000, 500}));
    }

    void unitPages()
    {
        ImageSizeWidget w;
        auto *pages = LvTest::child<QStackedWidget>(&w, "pages");
        w.setType(2);
        QCOMPARE(pages->currentIndex(), 2);
        QCOMPARE(w.type(), 2);
        // The type is the page's index. There is no page 5, so the widget falls back to pixels,
        // which also disables the resolution chooser.
        w.setType(5);
        QCOMPARE(pages->currentIndex(), 0);
        QCOMPARE(w.type(), 0);
        QVERIFY(!LvTest::child<DpiComboBox>(&w, "dpiCombo")->isEnabled());
        w.setType(1);
        QVERIFY(LvTest::child<DpiComboBox>(&w, "dpiCombo")->isEnabled());
    }
};

LV_TEST_CLASS(TstImageSize)
#include "tst_imagesize.moc"
