// The gradient fill and gradient map tools in an editor tab: opened by their ids
// or as steps of another tool, driven through their controls, the centre picker,
// the favourites popup and the gradient popup.
#include "EditorTabDoubles.h"

#include "BlendModeComboBox.h"
#include "CoConfig.h"
#include "CoIconButton.h"
#include "CoSettings.h"
#include "CoSliderBox.h"
#include "EditorGradientFavoritesPopup.h"
#include "EditorPointSelectFrame.h"
#include "EditorPropertyBox.h"
#include "EditorPropertyGradientFill.h"
#include "EditorPropertyGradientMap.h"
#include "FilterProcessor.h"
#include "GraphicsView.h"
#include "GradientButton.h"
#include "GradientPopup.h"
#include "JsonConverter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QStyle>
#include <QStyleOptionButton>

using namespace EditorTest;

namespace {

// One gradient tool of the tab, made by the box on first use; its own runs are
// counted from then on.
struct GradientToolEditor
{
    // The window opens its 240 x 160 picture before a tool is asked for, so box() already has a
    // tab to take the property box from. The id is kept as text and decides which tool panel() and
    // open() reach.
    explicit GradientToolEditor(const QString &toolId)
        : id(toolId)
    {
        window.open(picture(180, QSize(240, 160)));
    }
    EditorPropertyBox *box() const { return window.area()->propertyBox(); }
    // The template type has to match the tool that id names. With another class qobject_cast gives
    // null, nothing is connected, and the caller has to test the result.
    template <class Panel>
    Panel *panel()
    {
        auto *tool = qobject_cast<Panel *>(box()->propertyWidget(id));
        // The connection is made once per editor. A second one would raise runs twice for a single
        // finished run. The lambda keeps this, so an editor must not be copied or moved once a
        // panel has been fetched.
        if (tool && !counting) {
            counting = true;
            QObject::connect(tool->filterProcessor(), &FilterProcessor::processFinished,
                             [this](const QImage &, const ActionProperty &property, int) {
                                 // Results that carry an action id are passed over. Those with an
                                 // empty id count as the tool's own runs, and their parameters are
                                 // kept for finished() and the tests to read.
                                 if (property.action().isEmpty()) {
                                     ++runs;
                                     lastParameters = property.parameters();
                                 }
                             });
        }
        return tool;
    }
    // Gives the panel only if it has the right class, became the current widget and finished a
    // run. Any failure comes back as null, so one QVERIFY in the test covers all three.
    template <class Panel>
    Panel *open()
    {
        // The panel is fetched before it is shown, so that the signal is already connected when
        // showing it starts the first run. The other way round, that run could finish uncounted
        // and finished() would wait in vain.
        Panel *tool = panel<Panel>();
        box()->showPropertyWidget(id);
        return tool && box()->currentWidget() == tool && finished(tool) ? tool : nullptr;
    }
    // Waits for a run that has not been waited for yet and that belongs to the tool's latest
    // values. Call it once after each change that starts a run; a second call without a new run
    // fails when waitFor gives up.
    bool finished(EditorPropertyWidget *tool)
    {
        const bool ran = LvTest::waitFor([&] {
            // A new run alone is not enough, because one change may start several. If runs goes
            // from 1 to 3, the result of run 2 is passed over as long as its parameters differ
            // from the last action's. An image must also be there and no task may still be
            // running.
            return runs > seen && tool->lastActionProperty().parameters() == lastParameters
                   && !tool->currentImage().isNull() && !tool->isTaskRunning();
        });
        // Every run so far is marked as seen, after a failed wait too. With runs at 3, seen
        // becomes 3 and the next call needs a fourth run.
        seen = runs;
        return ran;
    }
    QString id;
    // Members are built in this order and destroyed in reverse, so modes exists before the window
    // and outlives it. Keep it above window.
    ModeSlots modes;
    Window window;
    bool counting = false;
    // runs goes up with each counted result, and seen is its value at the end of the last wait, so
    // seen is never above runs.
    int runs = 0;
    int seen = 0;
    QVariantMap lastParameters;
};

// A plain QGradient without a shape is enough here, since the tests compare gradients by their
// stops alone.
QGradient gradStops(const QGradientStops &stops)
{
    QGradient g;
    g.setStops(stops);
    return g;
}

// Clicks the middle of the indicator instead of the middle of the widget. A check box stretched
// wider than its label does not toggle when the empty part is clicked.
void gradClickCheckBox(QCheckBox *box)
{
    QStyleOptionButton option;
    // The option takes its rectangle, state and layout direction from the box, so the style puts
    // the indicator on the side where it is drawn, also in a right-to-left layout.
    option.initFrom(box);
    const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, indicator.center());
}

// A missing key gives a default QGradient, whose stops Qt reports as black to white. That equals
// neither stored gradient, so a value that was not sent fails the comparison.
QGradientStops sentStops(const QVariantMap &parameters, const char *key)
{
    return parameters.value(QLatin1String(key)).value<QGradient>().stops();
}

// The colour gradient runs from blue to yellow with opaque stops. The opacity gradient keeps black
// and varies only its alpha, from 255 down to 40, so the two cannot be mistaken for each other in
// a comparison.
const QGradient kStoredColor = gradStops({{0, QColor(10, 20, 200)}, {1, QColor(250, 240, 10)}});
const QGradient kStoredOpacity = gradStops({{0, QColor(0, 0, 0, 255)}, {1, QColor(0, 0, 0, 40)}});

// Each test builds its own editor, so the run counters start at 0 and no open panel carries over
// to the next test.
class TstGradientTools : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // If the texts cannot be loaded, Qt Test skips the test functions of this class, so they do
    // not fail one by one for the same cause.
    void initTestCase()
    {
        QVERIFY(loadTexts());
        JsonConverter::gradientMetaTypeId();
    }
    // Qt Test calls this after each test function, even one that a failed check ended early.
    // Without it, the testing mode switched on by smoothnessSurvivesReopening could reach later
    // tests.
    void cleanup() { CoSettings::setTesting(false); }

    // As a step of the preset chain: a stored map shows its values, an empty one
    // the defaults.
    void fillOpensFromThePresetChain()
    {
        GradientToolEditor e(QStringLiteral("GradientFill"));
        // Another tool has to be current first, because the gradient tool is opened here as a sub
        // tool and not through open().
        e.box()->showPropertyWidget(QStringLiteral("Sharpen"));
        QVERIFY(e.box()->currentWidget());
        // The panel is fetched ahead of the sub tool call for the same reason as in open(): its
        // first run has to be counted.
        auto *panel = e.panel<EditorPropertyGradientFill>();
        QVERIFY(panel);
        // The style, angle, scale, reverse, blend and alpha all differ from the defaults checked
        // after the second opening. A value that got lost on the way would show its default, such
        // as 45 in place of 120, and fail.
        const QVariantMap stored{{"gradientColor", QVariant::fromValue(kStoredColor)},
                                 {"gradientOpacity", QVariant::fromValue(kStoredOpacity)},
                                 {"style", "angulargradient"},
                                 {"angle", 120.0},
                                 {"scale", 70.0},
                                 {"reverse", true},
                                 {"blend", "multiply"},
                                 {"alpha", 55.0},
                                 {"pointparameters", QVariantMap{{"centerpos", QPointF(0.25, 0.75)}}}};
        // The sub tool gets a 60 x 40 picture of its own, not the tab's 240 x 160 one.
        QVERIFY(e.box()->showSubPropertyWidget(QStringLiteral("GradientFill"), picture(180, QSize(60, 40)),
                                               ActionProperty(QStringLiteral("GradientFill"), stored), QVariant()));
        QVERIFY(e.finished(panel));
        QCOMPARE(panel->styleBox()->currentData().toString(), QStringLiteral("angulargradient"));
        QVERIFY(panel->angleBox()->isEnabled());
        QCOMPARE(panel->angleBox()->value(), 120.0);
        QCOMPARE(panel->scaleBox()->value(), 70.0);
        QCOMPARE(panel->opacityBox()->value(), 55.0);
        QVERIFY(panel->reverseBox()->isChecked());
        QCOMPARE(panel->blendBox()->currentData().toString(), QStringLiteral("multiply"));
        QCOMPARE(panel->gradientButton()->gradientColor().stops(), kStoredColor.stops());
        // The opacity gradient and the centre are read from the parameters of the finished run, so
        // these checks cover what was sent and not just what the controls show.
        QCOMPARE(sentStops(e.lastParameters, "gradientOpacity"), kStoredOpacity.stops());
        const QPointF centre = e.lastParameters.value("pointparameters").toMap().value("centerpos").toPointF();
        // The centre may be off by less than 0.02 on each axis: 0.26 passes for 0.25, 0.28 does
        // not. On failure both coordinates are printed.
        QVERIFY2(qAbs(centre.x() - 0.25) < 0.02 && qAbs(centre.y() - 0.75) < 0.02,
                 qPrintable(QStringLiteral("%1 %2").arg(centre.x()).arg(centre.y())));
        panel->cancelButton()->click();
        // The panel has to be inactive before it is opened again, otherwise the second opening
        // would meet the first one still in progress.
        QVERIFY(LvTest::waitFor([&] { return !panel->isActive(); }));

        // The same panel still holds the stored values from the first opening. With an empty map
        // it has to go back to its defaults, not keep what it showed last.
        QVERIFY(e.box()->showSubPropertyWidget(QStringLiteral("GradientFill"), picture(180, QSize(60, 40)),
                                               ActionProperty(QStringLiteral("GradientFill"), QVariantMap()),
                                               QVariant()));
        QVERIFY(e.finished(panel));
        QCOMPARE(e.lastParameters.value("style").toString(), QStringLiteral("lineargradient"));
        QCOMPARE(e.lastParameters.value("angle").toDouble(), 45.0);
        QCOMPARE(e.lastParameters.value("scale").toDouble(), 100.0);
        QCOMPARE(e.lastParameters.value("alpha").toDouble(), 100.0);
        QCOMPARE(e.lastParameters.value("blend").toString(), QStringLiteral("overlay"));
        QCOMPARE(e.lastParameters.value("reverse").toBool(), false);
        // No fixed default gradient is expected here; the check is only that the stored colours
        // are gone.
        QVERIFY(sentStops(e.lastParameters, "gradientColor") != kStoredColor.stops());
    }

    // Takes the same two openings as the fill test, with the map's smaller set of values: no
    // style, angle, scale or centre. The default blend differs between the tools, normal here and
    // overlay in the fill.
    void mapOpensFromThePresetChain()
    {
        GradientToolEditor e(QStringLiteral("GradientMap"));
        e.box()->showPropertyWidget(QStringLiteral("Sharpen"));
        QVERIFY(e.box()->currentWidget());
        auto *panel = e.panel<EditorPropertyGradientMap>();
        QVERIFY(panel);
        // Reverse, blend and alpha again differ from the defaults checked below: 35 against 100,
        // screen against normal, true against false.
        const QVariantMap stored{{"gradientColor", QVariant::fromValue(kStoredColor)},
                                 {"gradientOpacity", QVariant::fromValue(kStoredOpacity)},
                                 {"reverse", true},
                                 {"blend", "screen"},
                                 {"alpha", 35.0}};
        QVERIFY(e.box()->showSubPropertyWidget(QStringLiteral("GradientMap"), picture(180, QSize(60, 40)),
                                               ActionProperty(QStringLiteral("GradientMap"), stored), QVariant()));
        QVERIFY(e.finished(panel));
        QCOMPARE(panel->opacityBox()->value(), 35.0);
        QCOMPARE(panel->blendBox()->currentData().toString(), QStringLiteral("screen"));
        QVERIFY(panel->reverseBox()->isChecked());
        QCOMPARE(sentStops(e.lastParameters, "gradientColor"), kStoredColor.stops());
        panel->cancelButton()->click();
        QVERIFY(LvTest::waitFor([&] { return !panel->isActive(); }));

        // The map panel is reused as well, so the checks that follow also show that 35, screen and
        // reverse did not stay behind.
        QVERIFY(e.box()->showSubPropertyWidget(QStringLiteral("GradientMap"), picture(180, QSize(60, 40)),
                                               ActionProperty(QStringLiteral("GradientMap"), QVariantMap()),
                                               QVariant()));
        QVERIFY(e.finished(panel));
        QCOMPARE(e.lastParameters.value("alpha").toDouble(), 100.0);
        QCOMPARE(e.lastParameters.value("blend").toString(), QStringLiteral("normal"));
        QCOMPARE(e.lastParameters.value("reverse").toBool(), false);
    }

    // Choosing the radial shape with the keyboard disables the angle, which is still
    // sent; reverse follows the check box into the button.
    void radialDisablesTheAngle()
    {
        GradientToolEditor e(QStringLiteral("GradientFill"));
        auto *panel = e.open<EditorPropertyGradientFill>();
        QVERIFY(panel);
        QVERIFY(panel->angleBox()->isEnabled());
        // A focused combo box moves to its next entry on the Down key. The test thus depends on
        // the order of the styles: linear first, radial second, then one that uses the angle.
        panel->styleBox()->setFocus();
        QTest::keyClick(panel->styleBox(), Qt::Key_Down);
        QVERIFY(e.finished(panel));
        QCOMPARE(e.lastParameters.value("style").toString(), QStringLiteral("radialgradient"));
        QVERIFY(!panel->angleBox()->isEnabled());
        // 45 is the angle's default. Disabling the control must neither drop the key nor clear its
        // value.
        QCOMPARE(e.lastParameters.value("angle").toDouble(), 45.0);
        // One entry further the angle is enabled again, so its state follows the style and does
        // not stick after radial.
        QTest::keyClick(panel->styleBox(), Qt::Key_Down);
        QVERIFY(e.finished(panel));
        QVERIFY(panel->angleBox()->isEnabled());

        gradClickCheckBox(panel->reverseBox());
        QVERIFY(e.finished(panel));
        QCOMPARE(e.lastParameters.value("reverse").toBool(), true);
        QVERIFY(panel->gradientButton()->reverse);
    }

    // A click on the thumbnail moves the centre and reruns with it.
    void draggingTheCentreReruns()
    {
        GradientToolEditor e(QStringLiteral("GradientFill"));
        auto *panel = e.open<EditorPropertyGradientFill>();
        QVERIFY(panel);
        EditorPointSelectFrame *picker = panel->pointSelect();
        // The picker must have its picture before the click, or there would be nothing to turn the
        // position into a centre.
        QVERIFY(picker->isReady());
        QWidget *viewport = picker->view()->viewport();
        const QPoint middle = viewport->rect().center();
        // The click lands a quarter of the viewport's width right of the middle. With a picture
        // exactly as wide as the viewport that is 0.75 across. The check asks only for more than
        // 0.6, so it does not depend on the exact zoom, while the height has to stay near 0.5.
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier,
                          QPoint(middle.x() + viewport->width() / 4, middle.y()));
        QVERIFY(e.finished(panel));
        const QPointF centre = e.lastParameters.value("pointparameters").toMap().value("centerpos").toPointF();
        QVERIFY2(centre.x() > 0.6 && qAbs(centre.y() - 0.5) < 0.05,
                 qPrintable(QStringLiteral("%1 %2").arg(centre.x()).arg(centre.y())));
    }

    // A favourite picked in the popup under the button goes into the button and
    // reruns, in both tools.
    void favouritesRerunWithThePair_data()
    {
        QTest::addColumn<QString>("id");
        QTest::newRow("fill") << "GradientFill";
        QTest::newRow("map") << "GradientMap";
    }
    void favouritesRerunWithThePair()
    {
        QFETCH(QString, id);
        using EditorGradientFavoritesPopupPrivate::ListItem;
        using EditorGradientFavoritesPopupPrivate::ListWidget;
        // The setting is written before the editor exists and replaces any earlier list, so the
        // popup shows exactly this one pair. The count of 1 further down relies on that.
        CoConfig::setValue(ListWidget::settingsKey(ListItem::Poly),
                           ListWidget::format(ListItem::Poly, {ListItem(kStoredColor, kStoredOpacity)}));
        GradientToolEditor e(id);
        // The two panel classes need a common pointer type for the conditional, hence the cast on
        // the first branch. Only the branch that matches id runs, so just one panel is opened.
        EditorAdjustWidget *panel = id == QLatin1String("GradientFill")
                                        ? static_cast<EditorAdjustWidget *>(e.open<EditorPropertyGradientFill>())
                                        : e.open<EditorPropertyGradientMap>();
        QVERIFY(panel);
        // The button is looked up by its object name, which has to be the same in both panels.
        auto *button = panel->findChild<CoIconButton *>(QStringLiteral("favoritesButton"));
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
        // A QPointer turns null if the popup is deleted, so the wait at the end can accept either
        // a deleted or a hidden popup without touching freed memory.
        QPointer<EditorGradientFavoritesPopup> popup;
        QVERIFY(LvTest::waitFor([&] {
            // The lookup is repeated on every try, since the popup may not exist yet right after
            // the click.
            popup = e.window.window.findChild<EditorGradientFavoritesPopup *>();
            return popup && popup->isVisible();
        }));
        ListWidget *list = popup->listWidget();
        QCOMPARE(list->count(), 1);
        QTest::mouseClick(list, Qt::LeftButton, Qt::NoModifier, list->rowRect(0).center());
        QVERIFY(e.finished(panel));
        QCOMPARE(sentStops(e.lastParameters, "gradientColor"), kStoredColor.stops());
        QCOMPARE(sentStops(e.lastParameters, "gradientOpacity"), kStoredOpacity.stops());
        auto *gradient = panel->findChild<GradientButton *>(QStringLiteral("gradientButton"));
        QCOMPARE(gradient->gradientColor().stops(), kStoredColor.stops());
        popup->close();
        QVERIFY(LvTest::waitFor([&] { return popup.isNull() || !popup->isVisible(); }));
    }

    // The smoothness committed in the gradient popup stays through leaving and
    // reopening the tool.
    void smoothnessSurvivesReopening()
    {
        // Testing mode is switched on before the editor is built, so the tool and its popup find
        // it on from the start. cleanup() switches it off again.
        CoSettings::setTesting(true);
        GradientToolEditor e(QStringLiteral("GradientFill"));
        auto *panel = e.open<EditorPropertyGradientFill>();
        QVERIFY(panel);
        QTest::mouseClick(panel->gradientButton(), Qt::LeftButton);
        QPointer<GradientButtonPrivate::Popup> popup;
        QVERIFY(LvTest::waitFor([&] {
            popup = e.window.window.findChild<GradientButtonPrivate::Popup *>();
            return popup && popup->isVisible();
        }));
        popup->smoothnessBox->setValue(30);
        // The run is awaited while the popup is still open, which shows that the new smoothness
        // takes effect before OK is clicked.
        QVERIFY(e.finished(panel));
        QCOMPARE(e.lastParameters.value("smoothness").toDouble(), 30.0);
        // The OK button is found by its role, so the test does not depend on the button's text or
        // language.
        for (QAbstractButton *ok : popup->buttonBox->buttons())
            if (popup->buttonBox->buttonRole(ok) == QDialogButtonBox::AcceptRole)
                QTest::mouseClick(ok, Qt::LeftButton);
        QVERIFY(LvTest::waitFor([&] { return popup.isNull() || !popup->isVisible(); }));
        // The event loop runs for another 50 ms, so that work queued by the closing popup is done
        // before the tool is cancelled.
        QTest::qWait(50);
        panel->cancelButton()->click();
        QVERIFY(LvTest::waitFor([&] { return !panel->isActive(); }));

        // panel() does not connect a second time, because counting is still set. The reopened tool
        // therefore has to be the same object, or its run would not be counted and open() would
        // give null.
        QVERIFY(e.open<EditorPropertyGradientFill>());
        QCOMPARE(e.lastParameters.value("smoothness").toDouble(), 30.0);
    }
};

} // namespace

LV_TEST_CLASS(TstGradientTools)
#include "tst_gradienttools.moc"
