// The glass, under-water, mosaic and brush-stroke panels as a user drives them:
// opened from the catalogue, their first preview on the photo with the defaults,
// a change sent as the worker reads it, apply as one undo step; the stroke shapes
// that hide the line sliders.
#include "ToneEffectFixture.h"

#include "EditorArtisticPanels.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>

using ToneEffectFixture::ToneEditor;
using ToneEffectFixture::lastSent;

namespace {

// Polls the parameters of the panel's last recorded step, since a preview is worked out after the
// click returns. A key that the step lacks gives an invalid QVariant, so it counts as not yet
// there. A value the last step already held meets the condition without a new run.
bool artisticFinishedWith(EditorPropertyWidget *panel, const QString &key, const QVariant &value)
{
    return LvTest::waitFor([&] { return lastSent(panel).value(key) == value; }, 30000);
}

// Panel has to be the class that the tool id creates. QVERIFY and QCOMPARE return only from this
// helper when they fail, so a caller should have nothing after the call that relies on its
// success.
template <class Panel>
void artisticDefaults(const QString &id, const QString &action, const QVariantMap &sent)
{
    const QImage photo = ToneEffectFixture::opaquePicture(160, 120, 51);
    ToneEditor<Panel> e(id, photo, false);
    Panel *panel = e.openShown();
    QVERIFY(panel);
    // The size comparison below holds only for a preview worked out at full size.
    QVERIFY(!panel->isDownscaled());
    QCOMPARE(panel->currentImage().size(), photo.size());
    // QImage counts images of different formats as unequal, so without the conversion this would
    // pass even if the tool had changed no pixel.
    QVERIFY(panel->currentImage() != photo.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    // Only the stained glass draws random numbers: its step records their seed.
    bool seeded = false;
    // With the seed taken out and reported through the flag, the map is compared whole: an extra
    // or missing key fails the row just as a wrong value does.
    QCOMPARE(ToneEffectFixture::unseeded(lastSent(panel), &seeded), sent);
    QCOMPARE(seeded, id == QLatin1String("StainedGlass"));
    QCOMPARE(panel->lastActionProperty().actionName(), action);
    panel->applyButton()->click();
    // The undo count is read once the panel has closed. Exactly one step also shows that the
    // preview before it left none of its own.
    QVERIFY(LvTest::waitFor([&] { return !panel->isActive(); }, 20000));
    QCOMPARE(e.undoCount(), 1);
}

} // namespace

// Each test builds its own ToneEditor, so none depends on a panel or an undo step left by another.
class TstArtisticPanels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The tests compare visible texts such as "Underwater" and "Mosaic #2", so the texts are
    // loaded first; a failure here keeps the other tests from running.
    void initTestCase() { QVERIFY(EditorTest::loadTexts()); }

    void defaultsFromTheCatalogue_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QVariantMap>("sent");
        QTest::newRow("frosted") << "FrostedGlass" << "Frosted Glass" << QVariantMap{{"type", 0}, {"radius", 50.0}};
        QTest::newRow("stained") << "StainedGlass" << "Stained Glass"
                                 << QVariantMap{{"type", 1}, {"random", true}, {"border", true}, {"number", 6},
                                                {"radius", 50.0}};
        QTest::newRow("under water") << "Swim" << "Underwater"
                                     << QVariantMap{{"type", 1}, {"amount", 50.0}, {"turbulence", 50.0}};
        QTest::newRow("mosaic") << "Mosaic" << "Mosaic" << QVariantMap{{"type", 0}, {"amount", 50.0}};
        // Type 1 is a line shape, so the amount 10 stands for a slider at 20.
        QTest::newRow("strokes") << "Strokes" << "Brush Strokes"
                                 << QVariantMap{{"type", 1}, {"amount", 10}, {"angle", 135.0}, {"radius", 20.0}};
    }
    void defaultsFromTheCatalogue()
    {
        QFETCH(QString, id);
        QFETCH(QString, action);
        QFETCH(QVariantMap, sent);
        // The panel class is a template argument and cannot come from the data row, so the id is
        // matched here. The last branch takes any other id: a new row needs a branch of its own.
        if (id == "FrostedGlass")
            artisticDefaults<EditorPropertyFrostedGlass>(id, action, sent);
        else if (id == "StainedGlass")
            artisticDefaults<EditorPropertyStainedGlass>(id, action, sent);
        else if (id == "Swim")
            artisticDefaults<EditorPropertySwim>(id, action, sent);
        else if (id == "Mosaic")
            artisticDefaults<EditorPropertyMosaic>(id, action, sent);
        else
            artisticDefaults<EditorPropertyStrokes>(id, action, sent);
    }

    // Grid, randomize and the hidden border box of the stained glass; the four
    // mosaic patterns.
    void choicesSent()
    {
        ToneEditor<EditorPropertyStainedGlass> glass("StainedGlass", ToneEffectFixture::opaquePicture(120, 90, 52), false);
        EditorPropertyStainedGlass *stained = glass.openShown();
        QVERIFY(stained);
        QVERIFY(stained->borderBox()->isHidden());
        QVERIFY(stained->gridBox()->isVisible());
        stained->gridBox()->setCurrentIndex(stained->gridBox()->findText("8"));
        QVERIFY(artisticFinishedWith(stained, "number", 8));
        // A check box reacts only over its indicator and label, and the default click position is
        // the widget's centre, which can lie beyond them in a wide panel.
        QTest::mouseClick(stained->randomBox(), Qt::LeftButton, Qt::NoModifier, QPoint(4, stained->randomBox()->height() / 2));
        QVERIFY(artisticFinishedWith(stained, "random", false));
        // The border is still sent although its box is hidden.
        QCOMPARE(lastSent(stained).value("border"), QVariant(true));
        // Opening again starts from the defaults.
        stained->cancelButton()->click();
        QVERIFY(LvTest::waitFor([&] { return !stained->isActive(); }));
        // The checks below go on using the earlier pointer, which relies on the tool reopening the
        // same panel object.
        QVERIFY(glass.openShown());
        QCOMPARE(stained->gridBox()->currentText(), QString("6"));
        QVERIFY(stained->randomBox()->isChecked());
    }

    void mosaicPatterns()
    {
        ToneEditor<EditorPropertyMosaic> e("Mosaic", ToneEffectFixture::opaquePicture(120, 90, 53), false);
        EditorPropertyMosaic *mosaic = e.openShown();
        QVERIFY(mosaic);
        const QList<QAbstractButton *> buttons = mosaic->typeGroup()->buttons();
        QCOMPARE(buttons.size(), 4);
        QCOMPARE(mosaic->typeGroup()->button(1)->text(), QString("Mosaic #2"));
        // Type 0 is the default, so starting at 1 makes each click a real change of pattern. Ids
        // count from 0 and labels from 1.
        for (int id : {1, 3, 2}) {
            QAbstractButton *b = mosaic->typeGroup()->button(id);
            QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, QPoint(4, b->height() / 2));
            QVERIFY(artisticFinishedWith(mosaic, "type", id));
        }
    }

    // The square and disc buttons hide the angle and thickness; a line shape shows
    // them again. Lines send half the amount slider, 1 at least.
    void strokeShapes()
    {
        ToneEditor<EditorPropertyStrokes> e("Strokes", ToneEffectFixture::opaquePicture(120, 90, 54), false);
        EditorPropertyStrokes *strokes = e.openShown();
        QVERIFY(strokes);
        auto click = [&](int id) {
            QAbstractButton *b = strokes->typeGroup()->button(id);
            QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, QPoint(4, b->height() / 2));
        };
        QCOMPARE(strokes->typeGroup()->checkedId(), 1);
        QVERIFY(strokes->angleBox()->isVisible() && strokes->thicknessBox()->isVisible());
        click(2);
        QVERIFY(artisticFinishedWith(strokes, "type", 2));
        QVERIFY(strokes->angleBox()->isHidden() && strokes->thicknessBox()->isHidden());
        // The slider has not moved since opening: at 20 it sent 10 for the line and now sends the
        // full 20 for the square.
        QCOMPARE(lastSent(strokes).value("amount"), QVariant(20));
        click(3);
        QVERIFY(artisticFinishedWith(strokes, "type", 3));
        QVERIFY(strokes->angleBox()->isHidden());
        click(0);
        QVERIFY(artisticFinishedWith(strokes, "type", 0));
        QVERIFY(strokes->angleBox()->isVisible() && strokes->thicknessBox()->isVisible());
        // Halving drops the remainder: 3 gives 1 and 9 gives 4, while 1 would give 0 and is raised
        // to 1.
        strokes->amountBox()->setValue(1);
        QVERIFY(artisticFinishedWith(strokes, "amount", 1));
        strokes->amountBox()->setValue(2);
        QVERIFY(artisticFinishedWith(strokes, "amount", 1));
        strokes->amountBox()->setValue(3);
        QVERIFY(artisticFinishedWith(strokes, "amount", 1));
        strokes->amountBox()->setValue(9);
        QVERIFY(artisticFinishedWith(strokes, "amount", 4));

        // A square closed and opened again: lines with their sliders.
        click(2);
        QVERIFY(artisticFinishedWith(strokes, "type", 2));
        strokes->cancelButton()->click();
        QVERIFY(LvTest::waitFor([&] { return !strokes->isActive(); }));
        // The panel was left with its sliders hidden, so reopening has to restore both the chosen
        // shape and the visibility that goes with it.
        QVERIFY(e.openShown());
        QCOMPARE(strokes->typeGroup()->checkedId(), 1);
        QVERIFY(strokes->angleBox()->isVisible());
    }
};

LV_TEST_CLASS(TstArtisticPanels)
#include "tst_artisticpanels.moc"
