/*
 * Drives the pages of the colour popup one at a time, without the popup: the preset swatches, the
 * spectrum field with its hue slider, the hue and saturation wheel, and the red, green and blue
 * page. It also covers the reading and writing of colour text and of palette files. The pages
 * share the ColorPage signals, and the tests use them to tell a change under way, colorChanged,
 * from a final choice, colorSelected. Points are worked out from the widgets' actual sizes where a
 * layout decides them.
 */
#include "LvTest.h"

#include "CoColorButtonPages.h"
#include "CoResource.h"
#include "CoSlider.h"
#include "WidgetTestUtil.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QSpinBox>

using namespace CoColorButtonPrivate;

class TstColorPages : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once, ahead of the tests that read palettes under ":/res/". A failure here makes Qt
    // Test skip the test functions altogether.
    void initTestCase() { QVERIFY(CoResource::loadBinaryResource(CoResource::defaultBundlePath())); }

    void colourText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("colour");
        // In the eight-digit form alpha comes first, so this is red at alpha 0x80, while six
        // digits mean alpha ff. The "#" may be left out.
        QTest::newRow("eight with #") << "#80FF0000" << true << "#80ff0000";
        QTest::newRow("six") << "00ff00" << true << "#ff00ff00";
        QTest::newRow("leading blank") << " 00ff00" << false << "";
        QTest::newRow("trailing break") << "00ff00\n" << false << "";
        QTest::newRow("seven") << "0000000" << false << "";
        // Six characters long, so a length check alone would let it through, and Qt's own number
        // parsing accepts a leading plus. The digits have to be checked one by one.
        QTest::newRow("sign") << "+0ff00" << false << "";
        QTest::newRow("not hex") << "00fg00" << false << "";
    }

    void colourText()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(QString, colour);
        QColor c;
        QCOMPARE(readColorText(text, &c), ok);
        if (ok)
            QCOMPARE(c.name(QColor::HexArgb), colour);
        // Alpha 5 and blue 10 are padded to two digits, "05" and "0a". The six-digit form simply
        // leaves alpha out.
        QCOMPARE(colorText8(QColor(255, 0, 10, 5)), QString("05ff000a"));
        QCOMPARE(colorText6(QColor(255, 0, 10, 5)), QString("ff000a"));
    }

    void builtInPalettes()
    {
        const QList<int> first = PresetWidget::loadPresets(":/res/coreutil/colorpreset1.ini");
        QCOMPARE(first.size(), 125);
        QCOMPARE(first.first(), 0xFFE6E6);
        QCOMPARE(first.at(15), 0xE10808); // the first dark run follows three light runs
        QCOMPARE(first.last(), 0x000000);
        QCOMPARE(PresetWidget::loadPresets(":/res/coreutil/colorpreset2.ini").size(), 130);
        PresetWidget page(":/res/coreutil/colorpreset1.ini");
        QCOMPARE(page.buttons().size(), 125);
        // The cast is unchecked, so the page's outer layout has to stay a QGridLayout. It counts 9
        // × 3 = 27 cells for 125 swatches, so cells and swatches do not match one to one.
        auto *grid = static_cast<QGridLayout *>(page.layout());
        QCOMPARE(grid->rowCount(), 9);
        QCOMPARE(grid->columnCount(), 3);
        QCOMPARE(page.buttons().at(0)->size(), QSize(24, 30));
        QVERIFY(PresetWidget::loadPresets("/nonexistent/palette.ini").isEmpty());
    }

    void paletteFileFormat()
    {
        QTemporaryDir dir;
        const QString path = dir.path() + "/p.ini";
        // Commas and line breaks both part the entries. The empty entry, the lines starting with
        // ";" or "#" and the non-hex "zz" give nothing, and neither does 80000000, which is one
        // more than an int can hold. Three values remain, in file order and in either letter case.
        QVERIFY(LvTest::writeFile(path, "ff0000,,00FF00\r\n;0000ff\n   # 123456\n80000000, zz, 1ffffff\n"));
        QCOMPARE(PresetWidget::loadPresets(path), (QList<int>{0xff0000, 0x00ff00, 0x1ffffff}));
        PresetWidget page(path);
        QCOMPARE(page.buttons().at(2)->color(), QColor(255, 255, 255)); // low 24 bits only
    }

    void swatchSelectionAndOpacity()
    {
        PresetWidget page(":/res/coreutil/colorpreset1.ini");
        // Alpha 10 in the colour passed in does not stop the match on red, green and blue.
        page.setColor(QColor(0xff, 0x80, 0x80, 10));
        QVERIFY(page.buttons().at(2)->isChecked());
        QVERIFY(!page.buttons().at(1)->isChecked());
        page.setOpacity(128);
        QCOMPARE(page.buttons().at(2)->color().alpha(), 128);
        page.setColor(QColor(0xff, 0x80, 0x80));
        QVERIFY(!page.buttons().at(2)->isChecked()); // the swatch now carries alpha 128
        QSignalSpy selected(&page, &ColorPage::colorSelected);
        // The page is never shown, so it gets its preferred size by hand before the click, which
        // lands on the swatch's centre, and before the grab.
        page.resize(page.sizeHint());
        QTest::mouseClick(page.buttons().at(2), Qt::LeftButton);
        QCOMPARE(selected.count(), 1);
        // The choice carries the opacity set on the page, not the opaque colour from the palette.
        QCOMPARE(selected.first().first().value<QColor>(), QColor(0xff, 0x80, 0x80, 128));
        // Its lower right half shows the colour over the backdrop, the upper left opaque.
        const QImage shot = page.buttons().at(2)->grab().toImage();
        QCOMPARE(QColor(shot.pixel(3, 3)), QColor(0xff, 0x80, 0x80));
        QVERIFY(QColor(shot.pixel(20, 26)) != QColor(0xff, 0x80, 0x80));
    }

    void spectrumField()
    {
        SelectionWidget page;
        page.resize(300, 255);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // Grey has no hue and QColor reports -1 for it, so the page has to turn that into 0 for
        // the slider and the field.
        page.setColor(QColor(128, 128, 128));
        QCOMPARE(page.slider()->hue(), 0);
        QCOMPARE(page.field()->hue(), 0);
        SatValWidget *f = page.field();
        const int w = f->width(), h = f->height();
        // Points outside the field are held at its edge, so a drag that leaves it still gives a
        // colour: far right is full saturation, below is value 0, above is value 255.
        QCOMPARE(f->pointToColor(QPoint(w + 50, 0)).saturation(), 255);
        QCOMPARE(f->pointToColor(QPoint(0, h + 50)).value(), 0);
        QCOMPARE(f->pointToColor(QPoint(0, -50)).value(), 255);
        // Moving the hue slider recolours the field but changes no colour.
        QSignalSpy changed(&page, &ColorPage::colorChanged);
        page.slider()->setHue(120);
        QCOMPARE(f->hue(), 120);
        QCOMPARE(changed.count(), 0);
        // The top right corner has full saturation and value, so the colour there shows the
        // field's hue of 120. Press and release on the same spot report once between them.
        QTest::mousePress(f, Qt::LeftButton, {}, QPoint(w - 1, 0));
        QTest::mouseRelease(f, Qt::LeftButton, {}, QPoint(w - 1, 0));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(page.color().hue(), 120);
        QSignalSpy selected(&page, &ColorPage::colorSelected);
        QTest::mouseDClick(f, Qt::LeftButton, {}, QPoint(w - 1, 0));
        QCOMPARE(selected.count(), 1);
    }

    void hueSliderWithoutTrackingEmitsOnRelease()
    {
        HueSlider s;
        s.resize(24, 360);
        QSignalSpy spy(&s, &HueSlider::hueChanged);
        // Tracking is left at its default. The two moves stay silent, and the release reports the
        // last position once.
        WidgetTestUtil::sendMouse(&s, QEvent::MouseButtonPress, 5, 300);
        WidgetTestUtil::sendMouse(&s, QEvent::MouseMove, 5, 200);
        WidgetTestUtil::sendMouse(&s, QEvent::MouseMove, 5, 100);
        QCOMPARE(spy.count(), 0);
        WidgetTestUtil::sendMouse(&s, QEvent::MouseButtonRelease, 5, 100);
        QCOMPARE(spy.count(), 1);
        // At a height of 360, y = 100 reads as 360 - 100 = 260, so hue grows upwards. A point
        // above the top edge is held at 360.
        QCOMPARE(s.hue(), 260);
        QCOMPARE(s.pointToHue(-5), 360);
    }

    void wheel()
    {
        WheelTabWidget page;
        page.resize(300, 255);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        HueSatWidget *wheel = page.wheel();
        // The radius comes from the shorter side, so (r, r) is the centre of the disc. A shorter
        // side of 201, for example, gives r = 100.
        const int r = (qMin(wheel->width(), wheel->height()) - 1) / 2;
        QCOMPARE(wheel->pointToColor(QPoint(r, r)).saturation(), 0);
        // This lies 40 pixels beyond the disc's right edge. Saturation stops at 255 there, while
        // the angle still gives the hue.
        const QColor outside = wheel->pointToColor(QPoint(2 * r + 40, r));
        QCOMPARE(outside.saturation(), 255);
        QCOMPARE(outside.hue(), 0); // hue 0 to the right of the centre
        QCOMPARE(wheel->pointToColor(QPoint(r, 0)).hue(), 90); // and 90 straight up
        QSignalSpy changed(&page, &ColorPage::colorChanged);
        page.slider()->setVal(0);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(page.color().value(), 0);
        // The wheel is painted at the slider's value, so at 0 it must be black. The three channels
        // add up to 0 only if each is 0, and a step of 5 keeps the number of pixels small.
        const QImage img = wheel->wheelImage();
        for (int y = 0; y < img.height(); y += 5)
            for (int x = 0; x < img.width(); x += 5)
                QCOMPARE(qRed(img.pixel(x, y)) + qGreen(img.pixel(x, y)) + qBlue(img.pixel(x, y)), 0);
    }

    void rgbPage()
    {
        RGBTabWidget page;
        page.setColor(QColor(1, 2, 3));
        QCOMPARE(page.hexEdit()->text(), QString("010203"));
        QCOMPARE(page.spinBox(1)->value(), 2);
        QSignalSpy changed(&page, &ColorPage::colorChanged);
        // With the text selected, the first key replaces it. Three digits are not taken as a short
        // form: the edit stays silent until the sixth digit, then reports once and moves the
        // sliders along.
        page.hexEdit()->selectAll();
        QTest::keyClicks(page.hexEdit(), "abc");
        QCOMPARE(changed.count(), 0);
        QTest::keyClicks(page.hexEdit(), "de");
        QCOMPARE(changed.count(), 0);
        QTest::keyClicks(page.hexEdit(), "f");
        QCOMPARE(changed.count(), 1);
        QCOMPARE(page.color(), QColor(0xab, 0xcd, 0xef));
        QCOMPARE(page.slider(0)->value(), 0xab);
        QSignalSpy selected(&page, &ColorPage::colorSelected);
        QTest::keyClick(page.hexEdit(), Qt::Key_Return);
        QCOMPARE(selected.count(), 1);
        // Box 2 is blue. A change there reaches the page's colour and the hex text, and red and
        // green stay as typed.
        page.spinBox(2)->setValue(7);
        QCOMPARE(page.color(), QColor(0xab, 0xcd, 7));
        QCOMPARE(page.hexEdit()->text(), QString("abcd07"));
        // The mouse wheel never changes a value.
        QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(page.slider(0), &wheel);
        QApplication::sendEvent(page.spinBox(0), &wheel);
        QCOMPARE(page.slider(0)->value(), 0xab);
        QCOMPARE(page.spinBox(0)->value(), 0xab);
    }
};

LV_TEST_CLASS(TstColorPages)
#include "tst_colorpages.moc"
