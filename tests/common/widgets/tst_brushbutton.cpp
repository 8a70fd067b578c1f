/*
 * Checks when a brush button reports a brush and what that brush carries, across its colour,
 * pattern and texture sub-buttons and its opacity slider. The tests push a brush in through
 * setBrush, act on a sub-button or the slider, and read the outcome from brushChanged, brush() or
 * the "_selected" property that marks the current kind. Reported brushes gather in mSeen, which
 * init empties before each test, and cleanup rejects top-level popups that a test left open.
 */
#include "LvTest.h"

#include "CoBrushButton.h"
#include "CoColorButton.h"
#include "CoPatternButton.h"
#include "CoPopup.h"
#include "CoSlider.h"
#include "CoTextureButton.h"

class TstBrushButton : public QObject
{
    Q_OBJECT

    QList<CoBrush> mSeen;

    void closePopups()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *p = qobject_cast<CoPopup *>(w))
                p->reject();
    }

private Q_SLOTS:
    void init() { mSeen.clear(); }
    void cleanup() { closePopups(); }

    void signalRules_data()
    {
        QTest::addColumn<bool>("tracking");
        QTest::addColumn<int>("changes");
        QTest::newRow("no tracking") << false << 0;
        QTest::newRow("tracking") << true << 1;
    }

    void signalRules()
    {
        QFETCH(bool, tracking);
        QFETCH(int, changes);
        QWidget window;
        auto *b = new CoBrushButton(&window);
        b->setTracking(tracking);
        connect(b, &CoBrushButton::brushChanged, [&](const CoBrush &brush) { mSeen << brush; });
        QSignalSpy clicked(b, &CoBrushButton::clicked);
        CoBrush pattern;
        pattern.setType(CoBrush::Pattern);
        b->setBrush(pattern);
        QVERIFY(b->patternButton()->property("_selected").toBool());
        QVERIFY(!b->colorButton()->property("_selected").toBool());
        b->patternButton()->click(); // already a pattern
        QCOMPARE(clicked.count(), 1);
        // The tracking row gives 1 + 1 = 2 reports and the other 0 + 0 = 0. The connection was
        // made before setBrush, so a report from setBrush would upset both sums.
        int expected = changes + (tracking ? 1 : 0); // with tracking an empty pattern reports the fallback
        QCOMPARE(mSeen.size(), expected);
        // Popups are closed before the list is cleared, so that nothing reported during the
        // closing can pass for the texture click's report.
        closePopups();
        mSeen.clear();
        b->textureButton()->click(); // the kind changes: always reported
        QVERIFY(!mSeen.isEmpty());
        QCOMPARE(mSeen.first().type(), int(CoBrush::Texture));
        QVERIFY(b->textureButton()->property("_selected").toBool());
    }

    void colourOverTextureKeepsTheTexture()
    {
        CoBrushButton b;
        connect(&b, &CoBrushButton::brushChanged, [&](const CoBrush &brush) { mSeen << brush; });
        CoBrush texture;
        texture.setType(CoBrush::Texture);
        texture.setTexture("/t/wood.jpg");
        texture.setTextureHue(40);
        b.setBrush(texture);
        QVERIFY(mSeen.isEmpty()); // setBrush never emits
        // The sub-button's signal is emitted by hand in place of a choice in its popup. Its alpha
        // of 50 must be gone from the brush, since QColor's comparison includes alpha.
        Q_EMIT b.colorButton()->colorChanged(QColor(1, 2, 3, 50));
        QCOMPARE(mSeen.size(), 1);
        const CoBrush got = mSeen.first();
        QCOMPARE(got.type(), int(CoBrush::Color));
        QCOMPARE(got.color(), QColor(1, 2, 3));
        // The saved form percent-encodes the slashes of "/t/wood.jpg", and the "&" shows that the
        // value ends there.
        QVERIFY(got.save().contains("texture=%2Ft%2Fwood.jpg&"));
        QCOMPARE(got.textureHue(), 40);
        QVERIFY(b.colorButton()->property("_selected").toBool());
    }

    void opacityRules()
    {
        CoBrushButton b;
        connect(&b, &CoBrushButton::brushChanged, [&](const CoBrush &brush) { mSeen << brush; });
        CoBrush half;
        half.setOpacity(128);
        b.setBrush(half);
        QCOMPARE(b.brush().opacity(), 255);
        b.setOpacityEnabled(true);
        // Switching opacity on does not bring back the 128 that was passed in while it was off.
        QCOMPARE(b.brush().opacity(), 255);
        QVERIFY(!b.opacitySlider()->isHidden());
        b.opacitySlider()->setValue(100);
        QCOMPARE(b.brush().opacity(), 100);
        QCOMPARE(mSeen.size(), 1);
        b.setOpacityEnabled(false);
        // With opacity off the slider still moves, but neither the brush nor the number of reports
        // follows it.
        b.opacitySlider()->setValue(50);
        QCOMPARE(b.brush().opacity(), 255);
        QCOMPARE(mSeen.size(), 1);
        b.setOpacitySliderEnabled(false);
        QVERIFY(!b.opacitySliderEnabled());
    }

    void unknownTypeKeepsMarks()
    {
        CoBrushButton b;
        QVERIFY(b.colorButton()->property("_selected").toBool());
        CoBrush odd;
        // Type 5 is stored as given, while the mark stays on the colour button, which has it from
        // the start.
        odd.setType(5);
        b.setBrush(odd);
        QCOMPARE(b.brush().type(), 5);
        QVERIFY(b.colorButton()->property("_selected").toBool());
    }
};

LV_TEST_CLASS(TstBrushButton)
#include "tst_brushbutton.moc"
