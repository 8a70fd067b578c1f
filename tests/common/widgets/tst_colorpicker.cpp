/*
 * Checks what the screen colour picker samples, what it reports and where its magnifier goes,
 * without reading a real screen. FakeScreens supplies images whose pixels encode their own
 * position and a screen tag, so a sampled colour tells exactly which pixel it came from. Picker
 * joins such a source to a picker of a given geometry; a test then adds screens, calls
 * captureImage or sends real input, and reads the magnifier or the signals. The last two tests use
 * a magnifier alone, inside a plain host widget.
 */
#include "LvTest.h"

#include "CoColorPicker.h"

namespace {

// Screens whose device pixel (x, y) is (x, y, tag) with x and y taken modulo 256.
class FakeScreens : public CoColorPickerScreenSource
{
public:
    QList<Screen> screens;
    // Counts the calls to grab, which shows whether the screens are read again for a second
    // capture.
    int grabs = 0;
    void add(const QRect &geometry, double scale, int tag)
    {
        Screen s;
        s.geometry = geometry;
        s.scale = scale;
        // The image is in device pixels while the geometry is logical: 200 by 100 at scale 2
        // becomes 400 by 200, and logical (50, 40) is found at pixel (100, 80).
        s.image = QImage(qRound(geometry.width() * scale), qRound(geometry.height() * scale), QImage::Format_RGB32);
        for (int y = 0; y < s.image.height(); ++y)
            for (int x = 0; x < s.image.width(); ++x)
                s.image.setPixel(x, y, qRgb(x % 256, y % 256, tag));
        screens << s;
    }
    QList<Screen> grab() override
    {
        ++grabs;
        return screens;
    }
};

// The picker takes ownership of the source through a unique_ptr, so only the picker is deleted
// here. The screens pointer is for the test's use and is valid as long as the picker lives.
// Screens must be added before the first capture, because they are grabbed just once.
struct Picker {
    CoColorPicker *picker = new CoColorPicker;
    FakeScreens *screens = new FakeScreens;
    Picker(const QRect &geometry)
    {
        picker->setScreenSource(std::unique_ptr<CoColorPickerScreenSource>(screens));
        picker->setGeometry(geometry);
    }
    ~Picker() { delete picker; }
};

} // namespace

class TstColorPicker : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void samplesAtScaleOne()
    {
        Picker p(QRect(0, 0, 200, 100));
        p.screens->add(QRect(0, 0, 200, 100), 1.0, 7);
        p.picker->captureImage(QPoint(50, 40));
        const QImage sample = p.picker->magnifier()->sampleImage();
        // Five pixels on each side of the cursor and the cursor's own make 11. The middle is (5,
        // 5), and (0, 0) is (50 - 5, 40 - 5) = (45, 35).
        QCOMPARE(sample.size(), QSize(11, 11));
        QCOMPARE(sample.pixel(5, 5), qRgb(50, 40, 7));
        QCOMPARE(sample.pixel(0, 0), qRgb(45, 35, 7));
        QCOMPARE(p.picker->magnifier()->color(), QColor(50, 40, 7));
        // Two hex digits per channel: 50 is 32, 40 is 28 and 7 is 07.
        QCOMPARE(p.picker->magnifier()->text(), QString("0x322807"));
        // Past the screen's edge the sample stays black.
        p.picker->captureImage(QPoint(2, 2));
        QCOMPARE(p.picker->magnifier()->sampleImage().pixel(0, 0), qRgb(0, 0, 0));
        QCOMPARE(p.screens->grabs, 1); // frozen once
    }

    void samplesAtScaleTwo()
    {
        Picker p(QRect(0, 0, 200, 100));
        p.screens->add(QRect(0, 0, 200, 100), 2.0, 9);
        p.picker->captureImage(QPoint(50, 40));
        const QImage sample = p.picker->magnifier()->sampleImage();
        // Five logical pixels are ten device pixels here, so the side is 10 + 1 + 10 = 21 and the
        // corner is (100 - 10, 80 - 10) = (90, 70).
        QCOMPARE(sample.size(), QSize(21, 21));
        QCOMPARE(sample.pixel(0, 0), qRgb(90, 70, 9));
        QCOMPARE(sample.pixel(10, 10), qRgb(100, 80, 9));
        QCOMPARE(p.picker->magnifier()->color(), QColor(100, 80, 9));
    }

    void straddlingScreensUseTheSmallerScale()
    {
        Picker p(QRect(0, 0, 100, 100));
        p.screens->add(QRect(0, 0, 100, 100), 1.0, 1);
        p.screens->add(QRect(100, 0, 100, 100), 2.0, 2);
        p.picker->captureImage(QPoint(99, 50)); // area 94..104
        const QImage sample = p.picker->magnifier()->sampleImage();
        QCOMPARE(sample.size(), QSize(11, 11));
        QCOMPARE(sample.pixel(5, 5), qRgb(99, 50, 1));
        // Column 5 is x = 99, so column 6 is x = 100, the first of the second screen. Only blue is
        // compared, because the tag is the same all over a screen and scaling cannot alter it,
        // unlike red and green.
        QCOMPARE(qBlue(sample.pixel(6, 5)), 2); // the scale-2 screen, halved
        QCOMPARE(qBlue(sample.pixel(10, 5)), 2);
    }

    void clickPicksEscapeDoesNot_data()
    {
        QTest::addColumn<int>("button"); // 0: Escape
        QTest::newRow("left") << int(Qt::LeftButton);
        QTest::newRow("right") << int(Qt::RightButton);
        QTest::newRow("escape") << 0;
    }

    void clickPicksEscapeDoesNot()
    {
        QFETCH(int, button);
        Picker p(QRect(0, 0, 200, 100));
        p.screens->add(QRect(0, 0, 200, 100), 1.0, 3);
        QSignalSpy picked(p.picker, &CoColorPicker::picked);
        QSignalSpy closed(p.picker, &CoColorPicker::closed);
        p.picker->show();
        QVERIFY(QTest::qWaitForWindowExposed(p.picker));
        if (button)
            QTest::mouseClick(p.picker, Qt::MouseButton(button), {}, QPoint(20, 30));
        else
            QTest::keyClick(p.picker, Qt::Key_Escape);
        // Each way of ending closes the picker once and hides it, but only a mouse button, left or
        // right, also picks.
        QCOMPARE(closed.count(), 1);
        QVERIFY(!p.picker->isVisible());
        QCOMPARE(picked.count(), button ? 1 : 0);
        if (button)
            QCOMPARE(picked.first().first().value<QColor>(), QColor(20, 30, 3));
    }

    void magnifierPlacement()
    {
        QWidget host;
        host.resize(300, 200);
        CoColorMagnifier m(&host);
        QCOMPARE(m.size(), QSize(60, m.sizeHint().height()));
        m.beginUpdate(1.0);
        m.endUpdate(QPoint(100, 50), QRect());
        // The magnifier sits 32 pixels to the right of the cursor: 100 + 32 = 132.
        QCOMPARE(m.pos(), QPoint(132, 50));
        // On the right it would end at 250 + 32 + 60 = 342, past the host's width of 300.
        m.endUpdate(QPoint(250, 50), QRect()); // near the right edge: flips left
        QCOMPARE(m.pos(), QPoint(250 - 60 - 32, 50));
        m.endUpdate(QPoint(100, 190), QRect()); // near the bottom: lifted
        QCOMPARE(m.pos(), QPoint(132, 199 - m.height()));
    }

    void magnifierFromImage()
    {
        QWidget host;
        host.resize(300, 200);
        CoColorMagnifier m(&host);
        m.hide();
        QImage image(40, 30, QImage::Format_ARGB32_Premultiplied);
        image.fill(qRgb(255, 0, 0));
        // The hidden magnifier shows itself once the point lies inside the image.
        m.updateFromImage(image, QPointF(10, 10), 1.0, QPoint(5, 5));
        QVERIFY(!m.isHidden());
        QCOMPARE(m.sampleImage().size(), QSize(11, 11));
        QCOMPARE(m.text(), QString("0xff0000"));
        // The columns run from 0 to 39, so 40 is the first position outside and hides the
        // magnifier.
        m.updateFromImage(image, QPointF(40, 10), 1.0, QPoint(5, 5)); // exactly on the right edge
        QVERIFY(m.isHidden());
    }
};

LV_TEST_CLASS(TstColorPicker)
#include "tst_colorpicker.moc"
