// The screen colour picker as a user drives it: the values of the colour under the
// pointer, the magnifier's samples at each zoom, picks with Space into the history
// and copies from it, on displays of known pixels and, on a real X server (the
// test's Xvfb run), over a window of a known colour.
#include "LvTest.h"

#include "CaptureFixture.h"
#include "CoColorPicker.h"
#include "CoConfig.h"
#include "CoIconButton.h"
#include "ColorPickerDialog.h"
#include "ColorUtil.h"
#include "ScreenCaptureX11.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QRadioButton>

using namespace CaptureFixture;

namespace
{

// A picker dialog whose pointer is the pointer field instead of the real mouse. The dialog samples
// the displays installed at the time, so a test makes its FakeDisplays first: locals are destroyed
// in reverse, which keeps the source in place for the dialog's whole life.
struct Picker {
    ColorPickerDialog dialog { nullptr };
    ColorPickerDialog::PointerState pointer { QPoint(100, 100), false };

    Picker()
    {
        // The reader returns the field as it is at each call, so a test moves the pointer by
        // assigning it and the next sample sees it. It captures this, so a Picker must stay where
        // it was made.
        dialog.setPointerReader([this] { return pointer; });
    }
    // Waits for activation, not just for the window to be shown, since the tests go on to send it
    // keys. False when the wait times out, hence the QVERIFY around each call.
    bool show()
    {
        dialog.show();
        dialog.activateWindow();
        return QTest::qWaitForWindowActive(&dialog);
    }
    QString text(const char *name) { return LvTest::child<QLabel>(&dialog, name)->text(); }
    // Row 0 is the newest pick, row 3 the oldest; copy() takes the same row numbers.
    QLabel *history(int row)
    {
        return LvTest::child<QLabel>(&dialog, qPrintable(QStringLiteral("history%1").arg(row)));
    }
    CoIconButton *copy(int row)
    {
        return LvTest::child<CoIconButton>(&dialog, qPrintable(QStringLiteral("copy%1").arg(row)));
    }
    void pick() { QTest::keyClick(&dialog, Qt::Key_Space); }
    // Tests fire this timer themselves, so a tick comes at a known point rather than after a wait.
    QTimer *timer() { return LvTest::child<QTimer>(&dialog, "pointerTimer"); }
};

// The form in which a pick reaches the clipboard: lower case, two digits a channel, no #. The zero
// padding matters for small channels: (10, 200, 10) gives 0ac80a. Alpha is left out.
QString hex6(const QColor &c)
{
    return QStringLiteral("%1%2%3")
        .arg(c.red(), 2, 16, QLatin1Char('0'))
        .arg(c.green(), 2, 16, QLatin1Char('0'))
        .arg(c.blue(), 2, 16, QLatin1Char('0'));
}

} // namespace

// Qt Test calls init() before every test function and every data row. Displays and dialogs are
// locals of the tests, so they are taken down even when a failed check returns early.
class TstColorPicker : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The zoom tests store a zoom. Left behind, it would change the size of the image that
    // pointerAtTheDesktopCorner expects at the default zoom of 8.
    void init() { CoConfig::deleteCategory(QStringLiteral("ColorPicker")); }

    void valueTexts_data()
    {
        QTest::addColumn<QColor>("color");
        // A row lists only the labels it cares about. Text after the = is compared exactly, blanks
        // included: decimals are padded to three places, and "hsbHRaw=" expects an empty label.
        QTest::addColumn<QStringList>("expected"); // name=text pairs
        QTest::newRow("black") << QColor(0, 0, 0)
                               << QStringList { "hexValue=#000000", "rDec=  0", "gDec=  0", "bDec=  0",
                                      "rHex=#00", "gHex=#00", "bHex=#00", "hsbHRaw=", "hsbH=0°", "hsbSRaw=0",
                                      "hsbS=0%", "hsbBRaw=0", "hsbB=0%", "hslH=0°", "hslSRaw=0", "hslS=0%",
                                      "hslLRaw=0", "hslL=0%" };
        QTest::newRow("red") << QColor(255, 0, 0)
                             << QStringList { "hexValue=#ff0000", "rDec=255", "rHex=#ff", "gHex=#00",
                                    "hsbH=0°", "hslH=0°", "hsbSRaw=255", "hsbS=100%", "hsbBRaw=255",
                                    "hsbB=100%" };
        // max 86, min 18: S = 68 * 255 / 86 = 201 (79 %), B 34 %, hue 210 degrees.
        QTest::newRow("slate") << QColor(18, 52, 86)
                               << QStringList { "hexValue=#123456", "rDec= 18", "gDec= 52", "bDec= 86",
                                      "rHex=#12", "gHex=#34", "bHex=#56", "hsbH=210°", "hsbSRaw=201",
                                      "hsbS=79%", "hsbBRaw=86", "hsbB=34%" };
        // Both hue rows show the hue rounded to the nearest degree: green is the
        // largest, 120 + 60 (33 - 58) / 30 = 70 exactly.
        QTest::newRow("olive") << QColor(58, 63, 33) << QStringList { "hsbH=70°", "hslH=70°" };
        // Red largest: 360 - 60 * 10 / 255 = 357.6; 360 - 60 / 255 = 359.8 wraps to 0.
        QTest::newRow("crimson") << QColor(255, 0, 10) << QStringList { "hsbH=358°", "hslH=358°" };
        QTest::newRow("almost red") << QColor(255, 0, 1) << QStringList { "hsbH=0°", "hslH=0°" };
        // Blue largest: 240 + 60 (40 - 20) / 180 = 246.7.
        QTest::newRow("blue") << QColor(40, 20, 200) << QStringList { "hsbH=247°", "hslH=247°" };
    }
    // One display of a single colour covers the pointer at (100, 100), so whatever point is
    // sampled gives the row's colour. The colour must be there once show() returns; no timer is
    // fired here.
    void valueTexts()
    {
        QFETCH(QColor, color);
        QFETCH(QStringList, expected);
        FakeDisplays displays({ { QRect(0, 0, 800, 600), 1.0, color } });
        Picker picker;
        QVERIFY(picker.show());
        // rgb() is opaque, so the dialog's colour must carry alpha 255 as well.
        QCOMPARE(picker.dialog.currentColor(), color.rgb());
        for (const QString &pair : expected) {
            const QString name = pair.section(QLatin1Char('='), 0, 0);
            QCOMPARE(picker.text(qPrintable(name)), pair.section(QLatin1Char('='), 1));
        }
        // CMYK from the colour service, shown as whole percentages.
        float c, m, y, k;
        // Fills c, m, y and k by reference with fractions of one, hence the factor of 100 below.
        ColorUtil::RgbToCmyk(color.red(), color.green(), color.blue(), c, m, y, k);
        QCOMPARE(picker.text("cValue"), QStringLiteral("%1%").arg(qRound(double(c) * 100)));
        QCOMPARE(picker.text("kValue"), QStringLiteral("%1%").arg(qRound(double(k) * 100)));
        QCOMPARE(LvTest::child<QWidget>(&picker.dialog, "swatch")->palette().color(QPalette::Window), color);

        picker.pick();
        // The same pick is written two ways: with # in the history, without it on the clipboard.
        QCOMPARE(picker.history(0)->text(), QStringLiteral("#") + hex6(color));
        QCOMPARE(QApplication::clipboard()->text(), hex6(color));
    }

    // White text up to and including 128, black from 129. Greys pin the limit without depending on
    // how the channels are weighted: with weights that add up to one, a grey's luminance is its
    // channel value.
    void historyTextColourByLuminance_data()
    {
        QTest::addColumn<QColor>("color");
        QTest::addColumn<QString>("text");
        QTest::newRow("black") << QColor(0, 0, 0) << "#ffffff";
        QTest::newRow("luminance 128") << QColor(128, 128, 128) << "#ffffff";
        QTest::newRow("luminance 129") << QColor(129, 129, 129) << "#000000";
        QTest::newRow("white") << QColor(255, 255, 255) << "#000000";
    }
    void historyTextColourByLuminance()
    {
        QFETCH(QColor, color);
        QFETCH(QString, text);
        FakeDisplays displays({ { QRect(0, 0, 800, 600), 1.0, color } });
        Picker picker;
        QVERIFY(picker.show());
        picker.pick();
        const QString sheet = picker.history(0)->styleSheet();
        // The background is written as rgba( ... ), so this text can only match the text colour,
        // not the end of a background-color entry.
        QVERIFY2(sheet.contains(QStringLiteral("color: %1;").arg(text)), qPrintable(sheet));
        QVERIFY2(sheet.contains(QStringLiteral("rgba( %1, %2, %3, 255 )")
                                    .arg(color.red())
                                    .arg(color.green())
                                    .arg(color.blue())),
            qPrintable(sheet));
    }

    // Five picks go into four rows. A copy button is enabled only once its row holds a colour.
    void historyKeepsFourAndCopies()
    {
        FakeDisplays displays({ { QRect(0, 0, 800, 600), 1.0, Qt::black } });
        Picker picker;
        QVERIFY(picker.show());
        for (int row = 0; row < 4; ++row)
            QVERIFY(!picker.copy(row)->isEnabled());
        const QList<QColor> colors { QColor(1, 2, 3), QColor(200, 10, 10), QColor(10, 200, 10),
            QColor(10, 10, 200), QColor(171, 205, 239) };
        for (int i = 0; i < colors.size(); ++i) {
            displays.setColor(0, colors.at(i));
            // Changing the fake display tells the dialog nothing; this takes a new sample before
            // the pick, without waiting for a tick.
            picker.dialog.updateImage();
            picker.pick();
            // Two picks fill rows 0 and 1 and must leave the lower two disabled.
            if (i == 1) {
                QVERIFY(picker.copy(0)->isEnabled());
                QVERIFY(picker.copy(1)->isEnabled());
                QVERIFY(!picker.copy(2)->isEnabled());
                QVERIFY(!picker.copy(3)->isEnabled());
            }
        }
        // Newest on top; the fifth pick dropped the first.
        for (int row = 0; row < 4; ++row) {
            // Row 0 shows colors[4] and row 3 shows colors[1]; colors[0] is gone.
            QCOMPARE(picker.history(row)->text(), QStringLiteral("#") + hex6(colors.at(4 - row)));
            QVERIFY(picker.copy(row)->isEnabled());
        }
        // Each pick replaces the clipboard, so it holds the last one: 171, 205, 239 is ab, cd, ef.
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("abcdef"));
        // Row 2 holds colors[4 - 2], the green, so the copy must replace abcdef with 0ac80a.
        QTest::mouseClick(picker.copy(2), Qt::LeftButton);
        QCOMPARE(QApplication::clipboard()->text(), hex6(colors.at(2)));
        QVERIFY(!QApplication::clipboard()->text().contains(QLatin1Char('#')));
    }

    // Only 1, 2, 4 and 8 count as zooms, as numbers or as text. Anything else stored, or nothing
    // at all, gives 8.
    void zoomSamples_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("zoom");
        QTest::newRow("absent") << QVariant() << 8;
        QTest::newRow("1") << QVariant(1) << 1;
        QTest::newRow("2") << QVariant(2) << 2;
        QTest::newRow("4") << QVariant(4) << 4;
        QTest::newRow("3") << QVariant(3) << 8;
        QTest::newRow("16") << QVariant(16) << 8;
        QTest::newRow("text 4") << QVariant(QStringLiteral("4")) << 4;
        QTest::newRow("not an integer") << QVariant(QStringLiteral("2.5")) << 8;
        QTest::newRow("not a number") << QVariant(QStringLiteral("big")) << 8;
    }
    void zoomSamples()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, zoom);
        // The invalid QVariant of the "absent" row stands for no entry, so nothing is written. The
        // value is stored before the dialog exists, so it is in place whenever the dialog reads
        // it.
        if (stored.isValid())
            CoConfig::setValue(QStringLiteral("ColorPicker/Zoom"), stored);
        FakeDisplays displays({ { QRect(0, 0, 800, 600), 1.0, Qt::gray } });
        Picker picker;
        QVERIFY(picker.show());
        QCOMPARE(picker.dialog.zoom(), zoom);
        QVERIFY(LvTest::child<QRadioButton>(&picker.dialog, qPrintable(QStringLiteral("zoom%1").arg(zoom)))
                    ->isChecked());
        // 64 / zoom points either side of the pointer, and the pointer's own.
        const QHash<int, int> side { { 1, 129 }, { 2, 65 }, { 4, 33 }, { 8, 17 } };
        // At zoom 4, 64 / 4 = 16 points on either side and the pointer's own make 33.
        QCOMPARE(picker.dialog.preview()->image().size(), QSize(side[zoom], side[zoom]));
        // Each click must take effect at once in three places: the sampled image, the stored
        // setting and the preview's own zoom.
        for (int other : { 1, 2, 4, 8 }) {
            QTest::mouseClick(
                LvTest::child<QRadioButton>(&picker.dialog, qPrintable(QStringLiteral("zoom%1").arg(other))),
                Qt::LeftButton);
            QCOMPARE(picker.dialog.preview()->image().size(), QSize(side[other], side[other]));
            // The fallback 0 is no zoom, so a missing entry cannot pass for a stored one.
            QCOMPARE(CoConfig::intValue("ColorPicker/Zoom", 0), other);
            QCOMPARE(picker.dialog.preview()->zoom(), other);
        }
    }

    // At zoom 8 the image's pixel (x, y) is the desktop's point (x - 8, y - 8) when the pointer is
    // at the origin. So (7, 16) is the point (-1, 8), just left of the desktop, and (16, 7) is (8,
    // -1), just above it.
    void pointerAtTheDesktopCorner()
    {
        FakeDisplay screen { QRect(0, 0, 800, 600), 1.0, Qt::white };
        screen.content = placeImage(QSize(800, 600));
        FakeDisplays displays({ screen });
        Picker picker;
        // Set before show(), so that the first sample is already taken at the corner.
        picker.pointer.pos = QPoint(0, 0);
        QVERIFY(picker.show());
        const QImage &image = picker.dialog.preview()->image();
        QCOMPARE(image.size(), QSize(17, 17));
        // Beyond the desktop black; the centre is the pointer's pixel.
        QCOMPARE(image.pixel(0, 0), qRgb(0, 0, 0));
        QCOMPARE(image.pixel(7, 16), qRgb(0, 0, 0));
        QCOMPARE(image.pixel(16, 7), qRgb(0, 0, 0));
        QCOMPARE(image.pixel(8, 8), screen.content.pixel(0, 0));
        QCOMPARE(image.pixel(16, 16), screen.content.pixel(8, 8));
        QCOMPARE(picker.dialog.currentColor(), screen.content.pixel(0, 0));
    }

    // The place picture makes each sampled point recognisable: (300, 250) is 44, 250, 1 and its
    // neighbour (301, 250) is 45, 250, 1, so even a move by one point shows in the colour.
    void aDragDoesNotSample()
    {
        FakeDisplay screen { QRect(0, 0, 800, 600), 1.0, Qt::white };
        screen.content = placeImage(QSize(800, 600));
        FakeDisplays displays({ screen });
        Picker picker;
        QVERIFY(picker.show());
        QCOMPARE(picker.timer()->interval(), 30);
        QCOMPARE(picker.dialog.currentColor(), screen.content.pixel(100, 100));
        picker.pointer.pos = QPoint(200, 150);
        QVERIFY(LvTest::fireTimer(picker.timer()));
        QCOMPARE(picker.dialog.currentColor(), screen.content.pixel(200, 150));
        // Held down: no sample, moved or not, nor when released where it is.
        picker.pointer = { QPoint(300, 250), true };
        QVERIFY(LvTest::fireTimer(picker.timer()));
        QCOMPARE(picker.dialog.currentColor(), screen.content.pixel(200, 150));
        // The place seen during the drag counts as known: releasing there is no move, and the
        // colour stays that of (200, 150) until the pointer moves on.
        picker.pointer.buttonHeld = false;
        QVERIFY(LvTest::fireTimer(picker.timer()));
        QCOMPARE(picker.dialog.currentColor(), screen.content.pixel(200, 150));
        picker.pointer.pos = QPoint(301, 250);
        QVERIFY(LvTest::fireTimer(picker.timer()));
        QCOMPARE(picker.dialog.currentColor(), screen.content.pixel(301, 250));
        // Hidden, it looks at the pointer no more.
        picker.dialog.hide();
        QVERIFY(!picker.timer()->isActive());
    }

    void reappearsWhereItWas()
    {
        FakeDisplays displays({ { QRect(0, 0, 800, 600), 1.0, Qt::gray } });
        Picker picker;
        QVERIFY(picker.show());
        picker.dialog.move(210, 140);
        // Read back rather than taken as (210, 140), since the window system may place the window
        // elsewhere.
        const QPoint where = picker.dialog.pos();
        picker.dialog.hide();
        // Moved while hidden, so that show() has to restore the place itself.
        picker.dialog.move(0, 0);
        picker.dialog.show();
        QCOMPARE(picker.dialog.pos(), where);
    }

    void colourButtonPickerSeesTheSameScreens()
    {
        FakeDisplays displays({ { QRect(0, 0, 640, 480), 1.0, QColor(70, 130, 190) } });
        ScreenCaptureX11::registerColorButtonSource();
        CoColorPicker picker;
        picker.setGeometry(0, 0, 640, 480);
        // The picture is taken here; captureImage() then reads its colour from it. The count below
        // holds the two steps to a single grab of the whole display.
        picker.freeze();
        picker.captureImage(QPoint(320, 240));
        // Reset before the checks: a failed QCOMPARE returns at once and would leave the source
        // set for later tests.
        CoColorPicker::setDefaultScreenSource({});
        QCOMPARE(picker.magnifier()->color(), QColor(70, 130, 190));
        QCOMPARE(displays.asked.size(), 1);
        QCOMPARE(displays.asked.first(), qMakePair(0, QRect(0, 0, 640, 480)));
    }

    // No fake displays are installed here, so the picker samples the real screen.
    void samplesAWindowOnX()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X server (the Xvfb run of this test)");
        const QColor known(12, 200, 99);
        QWidget target;
        // Without a window manager's frame or placement the window covers exactly its geometry,
        // and (500, 375) is its middle.
        target.setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint);
        target.setAutoFillBackground(true);
        QPalette palette = target.palette();
        palette.setColor(QPalette::Window, known);
        target.setPalette(palette);
        target.setGeometry(400, 300, 200, 150);
        target.show();
        QVERIFY(QTest::qWaitForWindowExposed(&target));
        // Exposed means the window was told to paint; the pause gives the painted colour time to
        // reach the screen.
        QTest::qWait(200);
        ColorPickerDialog dialog(nullptr);
        dialog.setPointerReader([] { return ColorPickerDialog::PointerState { QPoint(500, 375), false }; });
        dialog.move(20, 20);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(QColor(dialog.currentColor()), known);
        // name() is lower case with a #, here #0cc863, the same form as the label.
        QCOMPARE(LvTest::child<QLabel>(&dialog, "hexValue")->text(), known.name());
    }
};

LV_TEST_CLASS(TstColorPicker)
#include "tst_colorpicker.moc"
