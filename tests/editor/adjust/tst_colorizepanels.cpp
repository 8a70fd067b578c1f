// The colorize and colour-cast removal tools in an editor tab with the basic mode:
// reached from the tool catalogue, the values they send, the hue kept between
// uses, apply and cancel.
#include "EditorTabDoubles.h"
#include "WorkerHarness.h"

#include "../kernels/KernelHarness.h"
#include "CoIconButton.h"
#include "CoSlider.h"
#include "CoSliderBox.h"
#include "EditorBasicMode.h"
#include "EditorPropertyBox.h"
#include "EditorPropertyColorize.h"
#include "EditorSideFrame.h"
#include "FilterSimpleWorker.h"
#include "HistoryManager.h"

#include <QAbstractButton>

using namespace EditorTest;

namespace {

// The basic mode in an editor tab with a photo of mixed colours.
struct ColorizeEditor
{
    ColorizeEditor()
    {
        EditorTopFrame::setModeFactory(EditorTopFrame::BasicMode, [](EditorArea *area, QWidget *parent) {
            return new EditorBasicMode(area, parent);
        });
        window = std::make_unique<Window>(QSize(1200, 800));
        // Opaque, so that the applied picture compares pixel for pixel.
        photo = KernelHarness::randomPremultiplied(90, 60, 5);
        for (int y = 0; y < photo.height(); ++y)
            for (int x = 0; x < photo.width(); ++x)
                KernelHarness::setAt(photo, x, y, KernelHarness::at(photo, x, y) | 0xff000000u);
        window->open(photo);
    }
    ~ColorizeEditor()
    {
        window.reset();
        EditorTopFrame::setModeFactory(EditorTopFrame::BasicMode, nullptr);
    }
    EditorArea *area() const { return window->area(); }
    EditorPropertyBox *box() const { return area()->propertyBox(); }
    // The tool the catalogue's button opens.
    template <class Panel>
    Panel *openFromCatalogue(const char *id)
    {
        CoIconButton *button = area()->sideFrame()->toolButton(QString::fromLatin1(id));
        if (!button || button->isHidden())
            return nullptr;
        button->click();
        LvTest::waitFor([&] { return qobject_cast<Panel *>(box()->currentWidget()); });
        return qobject_cast<Panel *>(box()->currentWidget());
    }
    int undoCount() const { return area()->historyManager()->undoCount(); }

    std::unique_ptr<Window> window;
    QImage photo;
};

// The parameters of the panel's last finished run, without the base's own keys.
QVariantMap sent(EditorPropertyWidget *panel)
{
    QVariantMap p = panel->lastActionProperty().parameters();
    for (const QString &key : p.keys())
        if (key.startsWith(QLatin1Char('_')))
            p.remove(key);
    return p;
}

bool finishedWith(EditorPropertyWidget *panel, const QVariantMap &expected)
{
    return LvTest::waitFor([&] { return sent(panel) == expected && !panel->currentImage().isNull(); });
}

// A press and release on the slider's groove at fraction x of its width.
void clickSlider(CoSlider *slider, double x)
{
    QTest::mouseClick(slider, Qt::LeftButton, Qt::NoModifier,
                      QPoint(int(slider->width() * x), slider->height() / 2));
}

QImage colorized(const QImage &image, const QVariantMap &parameters)
{
    FilterWorkerControllerHolder holder(3);
    FilterSimpleWorker worker(QStringLiteral("Colorize"));
    return WorkerHarness::process(holder, &worker, image, parameters).image;
}

} // namespace

class TstColorizePanels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(loadTexts()); }

    // The catalogue offers the three tools; colorize runs at once with its starting
    // values, keeps a hue the user picked for its next use while saturation and
    // amount start again, and cancel leaves the history alone.
    void colorizeStartsAndKeepsItsHue()
    {
        ColorizeEditor e;
        for (const char *id : {"Colorize", "RemoveColorCast", "HighlightShadow"}) {
            CoIconButton *row = e.area()->sideFrame()->toolButton(QString::fromLatin1(id));
            QVERIFY2(row && !row->isHidden(), id);
        }
        auto *panel = e.openFromCatalogue<EditorPropertyColorize>("Colorize");
        QVERIFY(panel);
        QVERIFY(finishedWith(panel, {{"hue", 45}, {"saturation", 25}, {"amount", 100}}));
        QCOMPARE(KernelHarness::firstDifference(panel->currentImage(),
                                                colorized(e.photo, {{"hue", 45}, {"saturation", 25}, {"amount", 100}})),
                 QString());

        clickSlider(panel->hueSlider(), 0.8);
        const int hue = panel->hueSlider()->value();
        QVERIFY(hue > 200);
        QVERIFY(finishedWith(panel, {{"hue", hue}, {"saturation", 25}, {"amount", 100}}));
        clickSlider(panel->saturationBox()->sliderWidget(), 0.9);
        const int saturation = int(panel->saturationBox()->value());
        QVERIFY(saturation > 60);
        QVERIFY(finishedWith(panel, {{"hue", hue}, {"saturation", saturation}, {"amount", 100}}));

        const int steps = e.undoCount();
        panel->cancelButton()->click();
        QVERIFY(LvTest::waitFor([&] { return !panel->isActive(); }));
        QCOMPARE(e.undoCount(), steps);

        QCOMPARE(e.openFromCatalogue<EditorPropertyColorize>("Colorize"), panel);
        QVERIFY(finishedWith(panel, {{"hue", hue}, {"saturation", 25}, {"amount", 100}}));
        panel->cancelButton()->click();
        QVERIFY(LvTest::waitFor([&] { return !panel->isActive(); }));
    }

    // The removal sends the opposite hue, each pixel's own saturation and a third
    // of its amount; at amount 100 the kernel mixes 33 % in. Apply adds one step.
    void removeColorCastSendsTheOppositeHue()
    {
        ColorizeEditor e;
        auto *panel = e.openFromCatalogue<EditorPropertyRemoveColorCast>("RemoveColorCast");
        QVERIFY(panel);
        QVERIFY(!panel->saturationBox());
        QVERIFY(finishedWith(panel, {{"hue", 225}, {"saturation", -1}, {"amount", 50 / 3.0}}));

        panel->amountBox()->setValue(100);
        QVERIFY(finishedWith(panel, {{"hue", 225}, {"saturation", -1}, {"amount", 100 / 3.0}}));
        const QImage third = colorized(e.photo, {{"hue", 225}, {"saturation", -1}, {"amount", 33}});
        QCOMPARE(KernelHarness::firstDifference(panel->currentImage(), third), QString());
        QVERIFY(third != colorized(e.photo, {{"hue", 225}, {"saturation", -1}, {"amount", 34}}));

        const int steps = e.undoCount();
        panel->applyButton()->click();
        QVERIFY(LvTest::waitFor([&] { return !panel->isActive(); }, 20000));
        QCOMPARE(e.undoCount(), steps + 1);
        const QImage applied = e.area()->qImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(KernelHarness::firstDifference(applied, third), QString());
    }
};

LV_TEST_CLASS(TstColorizePanels)
#include "tst_colorizepanels.moc"
