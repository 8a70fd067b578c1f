/*
 * Drives BackgroundBrushButton and BackgroundPatternButton through their setters and simulated
 * clicks, then checks the resulting state and the signals sent on the way. BrushLog collects
 * brushChanged emissions, so a test can tell a silent change, such as the one made by restore(),
 * from an announced one. Tests that click the colour button call closePopups() next, so that no
 * popup stays open over the following steps. The pattern test follows a click through to a dynamic
 * property on a GraphicsView, and from there to the pixels that a style sheet rule paints.
 */
#include "LvTest.h"

#include "BackgroundBrushButton.h"
#include "CoBrushButton.h"
#include "CoColorButton.h"
#include "CoPopup.h"
#include "GraphicsView.h"

namespace {

struct BrushLog
{
    // Kept in order of emission; tests clear it between steps so that a count covers one step
    // only.
    QList<CoBrush> brushes;
    // The connection has no context object and the lambda holds a plain this, so the log must stay
    // at its address for as long as the button can emit.
    void attach(BackgroundBrushButton *button)
    {
        QObject::connect(button, &BackgroundBrushButton::brushChanged, [this](CoBrush b) { brushes << b; });
    }
};

// findChildren() searches the whole tree below the window, so a popup parented to a button deep
// inside it is found as well.
void closePopups(QWidget *window)
{
    for (CoPopup *popup : window->findChildren<CoPopup *>())
        popup->reject();
}

} // namespace

class TstBackgroundButtons : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void restoresDefaultsFromAnEmptyMap()
    {
        BackgroundBrushButton button(nullptr, true);
        // Colour, opacity and transparency all start away from their defaults, so the checks below
        // pass only if restore() resets each of them.
        CoBrush red(QColor(200, 0, 0), QString(), 128);
        button.setBrush(red);
        button.setTransparent(true);
        BrushLog log;
        // Attached after the setters, so their signals are not counted and the log shows what
        // restore() alone emits.
        log.attach(&button);
        button.restore(QVariantMap());
        QCOMPARE(button.brush().type(), int(CoBrush::Color));
        QCOMPARE(button.brush().color(), QColor(Qt::white));
        QCOMPARE(button.brush().opacity(), 255);
        QVERIFY(!button.transparent());
        QVERIFY(log.brushes.isEmpty());
        const QVariantMap saved = button.save();
        QCOMPARE(saved.value("transparent"), QVariant(false));
        // A button restored from an empty map saves the same text as a default CoBrush.
        QCOMPARE(saved.value("brush").toString(), CoBrush().save());
    }

    void savesAndRestoresAChoice()
    {
        BackgroundBrushButton first(nullptr, true);
        CoBrush fill(QColor(10, 20, 30), QString(), 90);
        first.setBrush(fill);
        first.setTransparent(true);
        BackgroundBrushButton second(nullptr, true);
        BrushLog log;
        log.attach(&second);
        second.restore(first.save());
        QVERIFY(second.transparent());
        QCOMPARE(second.brush().color(), QColor(10, 20, 30));
        QCOMPARE(second.brush().opacity(), 90);
        QVERIFY(log.brushes.isEmpty());
    }

    void transparencyAndFillKindsExcludeEachOther()
    {
        QWidget window;
        auto *button = new BackgroundBrushButton(&window, true);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        BrushLog log;
        log.attach(button);
        CoBrushButton *fill = button->brushButton();
        QVERIFY(fill->opacityEnabled() && fill->hasTracking());

        // The second click does not toggle transparency back off, but it still emits: two clicks
        // give two entries.
        button->transparentButton()->click();
        button->transparentButton()->click();
        QVERIFY(button->transparent());
        QCOMPARE(log.brushes.size(), 2);
        QVERIFY(!fill->opacitySliderEnabled());

        // Picking the colour kind turns transparency off and the opacity slider on.
        log.brushes.clear();
        fill->colorButton()->click();
        closePopups(&window);
        QVERIFY(!button->transparent());
        QVERIFY(fill->opacitySliderEnabled());
        QVERIFY(!log.brushes.isEmpty());
        QCOMPARE(log.brushes.last().type(), int(CoBrush::Color));

        // A fill edited while transparency is on does not turn it off.
        button->transparentButton()->click();
        log.brushes.clear();
        // Emitting the signal directly stands for a colour edit without the click that would
        // select the colour kind and so end transparency.
        Q_EMIT fill->colorButton()->colorChanged(QColor(Qt::green));
        QVERIFY(button->transparent());
        QCOMPARE(log.brushes.size(), 1);
        QCOMPARE(log.brushes.first().color(), QColor(Qt::green));
    }

    void withoutOpacityTheSliderIsLeftAlone()
    {
        QWidget window;
        auto *button = new BackgroundBrushButton(&window, false);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        CoBrushButton *fill = button->brushButton();
        QVERIFY(!fill->opacityEnabled());
        // Both slider states are tried, because with just one a click that forced the slider to
        // that state would go unnoticed.
        for (bool state : {true, false}) {
            button->setOpacitySliderEnabled(state);
            button->transparentButton()->click();
            QCOMPARE(fill->opacitySliderEnabled(), state);
            fill->colorButton()->click();
            closePopups(&window);
            QCOMPARE(fill->opacitySliderEnabled(), state);
        }
    }

    void patternButtonSetsTheTargetsProperty()
    {
        QWidget window;
        auto *view = new GraphicsView(&window);
        auto *toggle = new BackgroundPatternButton(&window);
        QVERIFY(toggle->isCheckable() && !toggle->isChecked());
        QCOMPARE(toggle->iconName(), QStringLiteral("bg_pattern_switch"));
        toggle->setTargetWidget(view);
        QList<bool> changes;
        connect(toggle, &BackgroundPatternButton::changed, [&changes](bool on) { changes << on; });

        toggle->click();
        // The property is a string, not a bool, to match the quoted value in the style sheet
        // selector below.
        QCOMPARE(view->property("_backgroundPattern").userType(), int(QMetaType::QString));
        QCOMPARE(view->property("_backgroundPattern").toString(), QStringLiteral("1"));
        toggle->click();
        QCOMPARE(view->property("_backgroundPattern").toString(), QStringLiteral("0"));
        QCOMPARE(changes, (QList<bool>{true, false}));

        // The style sheet rule follows the property.
        window.setStyleSheet(QStringLiteral("GraphicsView { background-color: #102030; }"
                                            "GraphicsView[_backgroundPattern=\"1\"] { background-color: #f0e0d0; }"));
        window.resize(200, 200);
        view->setGeometry(0, 0, 120, 120);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Each call grabs the viewport anew; (60, 60) is the middle of the 120 by 120 view.
        auto centre = [view] { return view->viewport()->grab().toImage().pixelColor(60, 60); };
        QCOMPARE(centre(), QColor(0x10, 0x20, 0x30));
        // Two clicks have left the toggle off, so this third one sets the property to 1 and the
        // second rule has to win without the style sheet being set again.
        toggle->click();
        QCOMPARE(centre(), QColor(0xf0, 0xe0, 0xd0));

        // The toggle must notice that its target is gone. Later clicks still change its own state
        // and emit: the fourth reports false, and the fifth, after an explicit null target, brings
        // the count to 5.
        delete view;
        QVERIFY(!toggle->targetWidget());
        toggle->click();
        QCOMPARE(changes, (QList<bool>{true, false, true, false}));
        toggle->setTargetWidget(nullptr);
        toggle->click();
        QCOMPARE(changes.size(), 5);
    }
};

LV_TEST_CLASS(TstBackgroundButtons)
#include "tst_backgroundbuttons.moc"
