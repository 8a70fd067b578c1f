// The 3D plane panel as the user drives it, on a recording stand-in for the
// render: the corner curl it opens with, the side curl's start and reset values,
// the bend, the fold count, one turn for every sheet, and previews under "3DCurl".
#include "Panel3dFixture.h"

#include "CoIconButton.h"
#include "CoSliderBox.h"
#include "Editor3DCurlPanel.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>

using namespace Panel3dTest;

namespace {

using PlaneHost = Panel3dHost<Editor3DCurlPanel>;

// Keeps the order of the panel's sliders, so a comparison checks their order as well as their
// values.
QList<double> planeValues(const QList<CoSliderBox *> &sliders)
{
    QList<double> values;
    for (const CoSliderBox *s : sliders)
        values << s->value();
    return values;
}

// Clicks the real button rather than setting a mode, so the panel reacts as it does to the user.
// The mode doubles as the button's id in the group.
void planeChoose(Editor3DCurlPanel *panel, int mode)
{
    QTest::mouseClick(panel->typeGroup()->button(mode), Qt::LeftButton);
}

} // namespace

class TestPlanePanel3d : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startsAndResets()
    {
        PlaneHost h(QStringLiteral("3DCurl"));
        auto *p = h.panel.data();
        QCOMPARE(p->currentMode(), 10);
        QList<int> ids;
        for (QAbstractButton *b : p->typeGroup()->buttons())
            ids << p->typeGroup()->id(b);
        QCOMPARE(ids, QList<int>({10, 11, 12, 13, 14, 15, 16}));
        // isHidden() and not isVisible(): the panel is not on screen yet, and until then
        // isVisible() is false for every child.
        QVERIFY(!p->optionBox(10)->isHidden());
        for (int m = 11; m <= 16; ++m)
            QVERIFY(p->optionBox(m)->isHidden());
        // Corners top left, top right, bottom left, bottom right, then the height.
        QCOMPARE(planeValues(p->modeSliders(10)), QList<double>({50, 50, 50, 50, 50}));
        // These start values differ on purpose from the ones Reset gives further down: the side
        // curl opens at 80, 50, 0, -100, 100 and resets to 0, 0, 50, 100, 100; the bend opens at
        // 30 and resets to 50.
        QCOMPARE(planeValues(p->modeSliders(11)), QList<double>({80, 50, 0, -100, 100}));
        QCOMPARE(planeValues(p->modeSliders(13)), QList<double>({30}));
        QCOMPARE(p->foldCountBox()->count(), 7);
        QCOMPARE(p->foldCountBox()->itemText(0), QStringLiteral("2"));
        // The list begins at 2, so index and fold count differ by two: 3 is index 1.
        QCOMPARE(p->foldCountBox()->currentText(), QStringLiteral("3"));
        for (int row = 0; row < 3; ++row) {
            QCOMPARE(p->rotationSlider(row)->value(), 0.0);
            QCOMPARE(p->rotationSlider(row)->maximum(), 180.0);
        }
        // Reset starts disabled even though some start values are not the reset values; it follows
        // the user's changes, not a comparison of the two sets.
        QVERIFY(!p->resetButton()->isEnabled());

        QVERIFY(h.show());
        p->modeSliders(10).first()->setValue(10);
        QVERIFY(p->resetButton()->isEnabled());
        QTest::mouseClick(p->resetButton(), Qt::LeftButton);
        QVERIFY(!p->resetButton()->isEnabled());
        QCOMPARE(planeValues(p->modeSliders(10)), QList<double>({50, 50, 50, 50, 50}));
        // Reset was clicked with the corner curl chosen, yet the sliders of the other types are
        // reset too.
        QCOMPARE(planeValues(p->modeSliders(11)), QList<double>({0, 0, 50, 100, 100}));
        QCOMPARE(planeValues(p->modeSliders(13)), QList<double>({50}));
    }

    void foldCountAndKeys()
    {
        PlaneHost h(QStringLiteral("3DCurl"));
        QVERIFY(h.show());
        auto *p = h.panel.data();
        // A type leaves Reset alone; the fold count enables it.
        planeChoose(p, 15);
        QVERIFY(!p->optionBox(15)->isHidden());
        QVERIFY(p->optionBox(10)->isHidden());
        QVERIFY(!p->resetButton()->isEnabled());
        // Index 4 stands for 6 folds, the number awaited in the render below.
        p->foldCountBox()->setCurrentIndex(4);
        QVERIFY(p->resetButton()->isEnabled());
        // Previews arrive some time after the change, so the last call is read only once one with
        // the new number has been recorded.
        QVERIFY(h.rendered([](const QVariantMap &m) { return m.value("number").toInt() == 6; }));
        QVariantMap sent = p->worker->calls().last();
        QCOMPARE(sent.value("mode").toInt(), 15);
        QCOMPARE(sent.value("number").userType(), int(QMetaType::Int));
        QCOMPARE(sent.value("number").toInt(), 6);
        QCOMPARE(sent.value("amount").userType(), int(QMetaType::Double));
        QVERIFY(sent.value("display").toBool());
        // "number" only in mode 15.
        planeChoose(p, 12);
        QVERIFY(h.rendered([](const QVariantMap &m) { return m.value("mode").toInt() == 12; }));
        sent = p->worker->calls().last();
        QVERIFY(!sent.contains("number"));
        QVERIFY(sent.contains("amplitude"));
        planeChoose(p, 11);
        QVERIFY(h.rendered([](const QVariantMap &m) { return m.value("mode").toInt() == 11; }));
        // Nothing was reset in this test, so the side curl sends its opening values, 80 for the
        // left amount and 100 for the height.
        QCOMPARE(p->worker->calls().last().value("curlleftamount").toDouble(), 80.0);
        QCOMPARE(p->worker->calls().last().value("curlheight").toDouble(), 100.0);
    }

    void oneTurnForEverySheet()
    {
        PlaneHost h(QStringLiteral("3DCurl"));
        QVERIFY(h.show());
        auto *p = h.panel.data();
        // The turn is set under the corner curl and must outlast a change to the dome and back;
        // the types share one set of rotation sliders.
        p->rotationSlider(0)->setValue(35);
        p->rotationSlider(2)->setValue(-20);
        planeChoose(p, 14);
        planeChoose(p, 10);
        QCOMPARE(p->rotationSlider(0)->value(), 35.0);
        QCOMPARE(p->rotationSlider(2)->value(), -20.0);
        QTest::mouseClick(p->resetButton(), Qt::LeftButton);
        for (int row = 0; row < 3; ++row)
            QCOMPARE(p->rotationSlider(row)->value(), 0.0);
        // Reset clears the turn but leaves the chosen type.
        QCOMPARE(p->currentMode(), 10);
        QTest::mouseClick(p->applyButton(), Qt::LeftButton);
        // The result of Apply comes later, so wait for it before reading the action.
        QVERIFY(LvTest::waitFor([&] { return !h.results.isEmpty(); }));
        QCOMPARE(p->actionProperty().action(), QStringLiteral("3DCurl"));
        // The surface is a pointer that means something only while rendering, and "display" marks
        // a preview; neither may stay in the action that is handed on.
        QVERIFY(!p->actionProperty().parameters().contains("surface"));
        QVERIFY(!p->actionProperty().parameters().contains("display"));
    }
};

LV_TEST_CLASS(TestPlanePanel3d)
#include "tst_planepanel3d.moc"
