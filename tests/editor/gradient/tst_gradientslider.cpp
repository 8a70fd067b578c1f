// The gradient stop editor: the two strips kept in step with the gradient pair and
// the preview bar between them, driven with the mouse as the popup's user does.
#include "LvTest.h"

#include "GradientFixture.h"
#include "Gradient_Slider.h"
#include "Gradient_SliderHandle.h"
#include "../../../bench/PaintCounter.h"

#include <QImage>
#include <QSignalSpy>

using namespace GradientButtonPrivate;
using GradientFixture::stopsOf;
using GradientFixture::textOf;

namespace {

QMap<QString, QVariant> sliderHandleMap(const QString &colors, const QString &opacities)
{
    QMap<QString, QVariant> m;
    m.insert(QStringLiteral("color"), QVariant::fromValue(stopsOf(colors)));
    m.insert(QStringLiteral("opacity"), QVariant::fromValue(stopsOf(opacities)));
    return m;
}

} // namespace

class TstGradientSlider : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void selectingInOneStripClearsTheOther()
    {
        Gradient_Slider slider;
        slider.setGradient(slider.colorGradient, slider.opacityGradient);
        QSignalSpy handles(&slider, &Gradient_Slider::handleChanged);
        GradientFixture::drive(slider.colorHandles, QStringLiteral("p8,15 r8,15"));
        QCOMPARE(slider.activeSide, 0);
        QCOMPARE(slider.colorHandles->selectedIndex, 0);
        QCOMPARE(slider.selectedColor(), QColor(255, 255, 255));
        handles.clear();

        // The opaque opacity stop sits at the right end, at the top of the graph.
        GradientFixture::drive(slider.opacityHandles, QStringLiteral("p422,20"));
        QCOMPARE(slider.colorHandles->selectedIndex, -1);
        QCOMPARE(slider.opacityHandles->selectedIndex, 1);
        QCOMPARE(slider.activeSide, 1);
        QCOMPARE(handles.size(), 1);
        QCOMPARE(handles.at(0).at(0).toInt(), 1);
        QCOMPARE(slider.selectedColor(), QColor(255, 255, 255, 255));
        GradientFixture::drive(slider.opacityHandles, QStringLiteral("r422,20"));

        // A click that deselects leaves no side active.
        GradientFixture::drive(slider.opacityHandles, QStringLiteral("p422,20 r422,20"));
        QCOMPARE(slider.activeSide, -1);
        QCOMPARE(handles.last().at(0).toInt(), -1);
        QVERIFY(!slider.selectedColor().isValid());
    }

    void dragReportsEveryStep()
    {
        Gradient_Slider slider;
        slider.setGradient(slider.colorGradient, slider.opacityGradient);
        const QString opacity = GradientFixture::gradientText(slider.opacityGradient);
        QSignalSpy values(&slider, &Gradient_Slider::valueChanged);
        QSignalSpy commits(&slider, &Gradient_Slider::commit);
        // The red stop at the right end, dragged to 94, 82 and 70 %.
        GradientFixture::drive(slider.colorHandles, QStringLiteral("p422,15 m400,15 m350,15 m300,15"));
        QCOMPARE(commits.size(), 0);
        const QStringList expected{QStringLiteral("0 255,255,255,255; 0.94 255,0,0,255"),
                                   QStringLiteral("0 255,255,255,255; 0.82 255,0,0,255"),
                                   QStringLiteral("0 255,255,255,255; 0.7 255,0,0,255")};
        QCOMPARE(values.size(), expected.size());
        for (int i = 0; i < values.size(); ++i) {
            QCOMPARE(GradientFixture::gradientText(values.at(i).at(0).value<QGradient>()), expected.at(i));
            QCOMPARE(GradientFixture::gradientText(values.at(i).at(1).value<QGradient>()), opacity);
        }
        GradientFixture::drive(slider.colorHandles, QStringLiteral("r300,15"));
        QCOMPARE(commits.size(), 1);
        QCOMPARE(values.size(), expected.size());
        QCOMPARE(GradientFixture::gradientText(slider.colorGradient), expected.last());
        QCOMPARE(slider.getPosition(), 70);
        QCOMPARE(slider.selectedHandleType(), 0);

        // An opacity stop dragged down rebuilds the opacity gradient only.
        values.clear();
        GradientFixture::drive(slider.opacityHandles, QStringLiteral("p422,20 m422,60 r422,60"));
        QCOMPARE(values.size(), 1);
        QCOMPARE(GradientFixture::gradientText(values.at(0).at(0).value<QGradient>()), expected.last());
        QCOMPARE(GradientFixture::gradientText(values.at(0).at(1).value<QGradient>()),
                 QStringLiteral("0 255,255,255,0; 1 255,255,255,127"));
    }

    // The popup's operations on the selected stop go to the strip of the active side
    // and rebuild its gradient, without echoing signals; with no side active they
    // change nothing.
    void hostOperations()
    {
        Gradient_Slider slider;
        slider.setHandle(sliderHandleMap(QStringLiteral("0 0,0,0,255; 50 0,255,0,255; 100 255,255,255,255"),
                                         QStringLiteral("0 255,255,255,255; 100 255,255,255,255")));
        slider.show();
        QVERIFY(QTest::qWaitForWindowExposed(&slider));
        QCoreApplication::processEvents();
        PaintCounter paints;
        slider.installEventFilter(&paints);
        QSignalSpy values(&slider, &Gradient_Slider::valueChanged);
        QSignalSpy handles(&slider, &Gradient_Slider::handleChanged);
        const QString colors = textOf(slider.colorHandles->handles);

        QCOMPARE(slider.activeSide, -1);
        slider.setPosition(20);
        QCoreApplication::processEvents();
        QCOMPARE(paints.count, 0);
        slider.changeColor(Qt::red);
        slider.deleteGradient();
        QCOMPARE(textOf(slider.colorHandles->handles), colors);
        QCOMPARE(slider.opacityHandles->handles.size(), 2);

        GradientFixture::drive(slider.colorHandles, QStringLiteral("p215,15 r215,15"));
        values.clear();
        handles.clear();
        paints.count = 0;
        slider.setPosition(20);
        QCoreApplication::processEvents();
        QVERIFY(paints.count > 0);
        QCOMPARE(GradientFixture::gradientText(slider.colorGradient),
                 QStringLiteral("0 0,0,0,255; 0.2 0,255,0,255; 1 255,255,255,255"));
        slider.changeColor(QColor(0, 0, 255));
        QCOMPARE(GradientFixture::gradientText(slider.colorGradient),
                 QStringLiteral("0 0,0,0,255; 0.2 0,0,255,255; 1 255,255,255,255"));
        QCOMPARE(slider.selectedColor(), QColor(0, 0, 255));
        slider.deleteGradient();
        QCOMPARE(GradientFixture::gradientText(slider.colorGradient), QStringLiteral("0 0,0,0,255; 1 255,255,255,255"));
        QCOMPARE(slider.activeSide, -1);
        QCOMPARE(values.size(), 0);
        QCOMPARE(handles.size(), 0);
    }

    // setHandle keeps midpoints in the gradients, ends the selection and reads the
    // smoothness, 0 when the map has none; setGradient keeps the active side.
    void setHandleAndSetGradient()
    {
        Gradient_Slider slider;
        QMap<QString, QVariant> m = sliderHandleMap(QStringLiteral("0 0,0,0,255; 100/-25 255,255,255,255"),
                                                    QStringLiteral("0 255,255,255,255"));
        GradientFixture::drive(slider.colorHandles, QStringLiteral("p215,15 r215,15"));
        QCOMPARE(slider.activeSide, 0);
        slider.setHandle(m);
        QCOMPARE(slider.activeSide, -1);
        QCOMPARE(slider.smoothness, 0);
        QCOMPARE(GradientFixture::gradientText(slider.colorGradient),
                 QStringLiteral("0 0,0,0,255; 0.25 127,127,127,255; 1 255,255,255,255"));
        QCOMPARE(GradientFixture::gradientText(slider.opacityGradient), QStringLiteral("0 255,255,255,255"));
        m.insert(QStringLiteral("smoothNess"), 60);
        slider.setHandle(m);
        QCOMPARE(slider.smoothness, 60);
        QCOMPARE(slider.colorHandles->handles.size(), 2);

        GradientFixture::drive(slider.opacityHandles, QStringLiteral("p8,20 r8,20"));
        QCOMPARE(slider.activeSide, 1);
        slider.setGradient(slider.colorGradient, slider.opacityGradient);
        QCOMPARE(slider.activeSide, 1);
        QCOMPARE(slider.colorHandles->handles.size(), 3);
        QCOMPARE(slider.opacityHandles->selectedIndex, -1);
        QCOMPARE(slider.selectedHandleType(), 0);
    }

    // The default pair: transparent white over the pattern on the left, opaque red on
    // the right. The bar runs x 8..421, y 30..49; each 2-pixel column line leaves its
    // colour on the pixel left of it, so pixel x shows the position (x + 1 - 8) / 414.
    void previewBar()
    {
        Gradient_Slider slider;
        slider.setGradient(slider.colorGradient, slider.opacityGradient);
        QImage image = slider.grab().toImage();
        const QColor left = image.pixelColor(9, 40);
        QVERIFY2(left.red() == left.green() && left.green() == left.blue() && left.red() >= 215,
                 qPrintable(GradientFixture::rgbaText(left)));
        const QColor right = image.pixelColor(419, 40);
        QVERIFY2(right.red() >= 250 && right.green() <= 5 && right.blue() <= 5,
                 qPrintable(GradientFixture::rgbaText(right)));

        // Black to white without easing: the rightmost column shows 413 / 414 (254),
        // a column a quarter along shows the straight interpolation.
        slider.setHandle(sliderHandleMap(QStringLiteral("0 0,0,0,255; 100 255,255,255,255"),
                                         QStringLiteral("0 255,255,255,255; 100 255,255,255,255")));
        image = slider.grab().toImage();
        QCOMPARE(image.pixelColor(420, 40), QColor(254, 254, 254));
        QCOMPARE(image.pixelColor(110, 40), QColor(63, 63, 63));
        slider.changeSmoothNess(100);
        image = slider.grab().toImage();
        QCOMPARE(image.pixelColor(110, 40), QColor(31, 31, 31));
    }
};

LV_TEST_CLASS(TstGradientSlider)
#include "tst_gradientslider.moc"
