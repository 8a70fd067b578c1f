// The lens-flare tab of the light panel over the bundle's descriptions: values
// remembered per description and after "defaults", the colour button with the
// tint already on, the seed, and a flare's centre dragged by its handle.
#include "LightTabFixture.h"

#include "CoColorButton.h"
#include "CoResource.h"
#include "CoSliderBox.h"

#include <QCheckBox>

namespace LensflareTabTest {

using LightTabFixture::LightPanel;

// The flare's first two descriptions (after "none"), A and B.
constexpr int kFlareA = 1;
constexpr int kFlareB = 2;

} // namespace LensflareTabTest

using namespace LensflareTabTest;

class TstLensflareTab : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(CoResource::loadBinaryResource(CoResource::defaultBundlePath())); }

    // Brightness set on A survives a visit to B; "defaults" stores the defaults.
    void rememberedPerDescription()
    {
        LightPanel p;
        QVERIFY(p.ready);
        EditorFilmLightTab *tab = p.open("Lensflare");
        QVERIFY(tab);
        QVERIFY(p.cells()->cells.size() > kFlareB);
        p.click(kFlareA);
        QVERIFY(p.settle());
        tab->brightnessBox()->setValue(-40);
        tab->scaleBox()->setValue(250);
        QVERIFY(p.settle());
        p.click(kFlareB);
        QVERIFY(p.settle());
        QCOMPARE(tab->brightnessBox()->value(), 0.0);
        QCOMPARE(tab->scaleBox()->value(), 100.0);
        p.click(kFlareA);
        QVERIFY(p.settle());
        QCOMPARE(tab->brightnessBox()->value(), -40.0);
        QCOMPARE(tab->scaleBox()->value(), 250.0);
        QCOMPARE(p.runs.last().value("brightness").toDouble(), -40.0);

        QTest::mouseClick(p.panel->resetButton(), Qt::LeftButton);
        QVERIFY(p.settle());
        const QVariantMap stored = tab->rememberedValues().value(QString::number(kFlareA)).toMap();
        QCOMPARE(stored.value("brightness").toDouble(), 0.0);
        QCOMPARE(stored.value("scale").toDouble(), 100.0);
        QVERIFY(!stored.contains("pointparameters"));
        p.click(kFlareB);
        p.click(kFlareA);
        QVERIFY(p.settle());
        QCOMPARE(tab->brightnessBox()->value(), 0.0);
        // "none" is never remembered.
        p.click(0);
        tab->brightnessBox()->setValue(20);
        QVERIFY(p.settle());
        QVERIFY(!tab->rememberedValues().contains("0"));
    }

    // With the tint on, a click on the colour button asks for nothing.
    void colourClickWithTintOn()
    {
        LightPanel p;
        QVERIFY(p.ready);
        EditorFilmLightTab *tab = p.open("Lensflare");
        QVERIFY(tab);
        p.click(kFlareA);
        QTest::mouseClick(tab->tintCheck(), Qt::LeftButton);
        QVERIFY(tab->tintCheck()->isChecked());
        QVERIFY(p.settle());
        p.mark();
        QTest::mouseClick(tab->colorButton(), Qt::LeftButton);
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() && (w->windowFlags() & Qt::Popup) == Qt::Popup)
                w->close();
        QVERIFY(p.settle());
        QVERIFY(p.runs.isEmpty());
        QVERIFY(tab->tintCheck()->isChecked());
    }

    // The seed holds while sliders and handles move and changes with the description.
    void seedAndHandleDrag()
    {
        LightPanel p;
        QVERIFY(p.ready);
        EditorFilmLightTab *tab = p.open("Lensflare");
        QVERIFY(tab);
        p.click(kFlareA);
        QVERIFY(p.settle());
        const int seed = tab->seed();
        tab->brightnessBox()->setValue(30);
        QVERIFY(p.settle());
        const QRectF rect = p.panel->boundingRect();
        p.mark();
        // The centre handle, dragged to the upper left third.
        p.drag(p.handle("centerpos"), rect.topLeft() + QPointF(rect.width() / 3, rect.height() / 3));
        QVERIFY(p.settle());
        QVERIFY(!p.runs.isEmpty());
        const QPointF centre = tab->pointItem()->parameters().value("centerpos").toPointF();
        QVERIFY((centre - QPointF(1.0 / 3, 1.0 / 3)).manhattanLength() < 0.02);
        QCOMPARE(p.runs.last().value("pointparameters").toMap().value("centerpos").toPointF(), centre);
        QCOMPARE(tab->seed(), seed);
        QCOMPARE(p.runs.last().value("seed").toInt(), seed);
        QTest::qWait(5); // the seed is drawn from the clock
        p.click(kFlareB);
        QVERIFY(p.settle());
        QVERIFY(tab->seed() != seed);

        // Leaving the tab puts the handles back to their defaults.
        QTest::mouseClick(p.panel->tabButton(0), Qt::LeftButton);
        QVERIFY(LvTest::waitFor([&] { return p.panel->currentTab() != tab; }, 5000));
        QVERIFY((tab->pointItem()->parameters().value("centerpos").toPointF() - QPointF(0.5, 0.5)).manhattanLength()
                < 1e-6);
    }
};

LV_TEST_CLASS(TstLensflareTab)
#include "tst_lensflaretab.moc"
