// The drawing and scatter brushes: their identity and configuration, what the
// settings of a chosen tip set do to the engine and the controls, the tip memory,
// the commands, and strokes painted with the mouse on the editor's canvas, undone
// and replayed.
#include "BrushEditor.h"

#include "BrushDrawEngine.h"
#include "CoColorButton.h"
#include "CoConfig.h"
#include "CoIconButton.h"
#include "CoSliderBox.h"
#include "EditorBrushDraw.h"
#include "EditorBrushEngineContext.h"
#include "LvTest.h"

#include <QCheckBox>
#include <QSignalSpy>
#include <QTest>

using namespace BrushTest;

namespace {

// A brush with its controls and a tip list of the given tip sets (name, ini text)
// written in a temporary folder.
struct DrawBrushFixture
{
    // The members are destroyed in reverse order: parent first, then the brush, and the temporary
    // folder last, after the objects that were given paths in it. dir is initialised from holder,
    // so holder has to stay above it.
    QTemporaryDir holder;
    QString dir = LvTest::newTempDir(holder);
    EditorBrushDraw brush;
    QWidget parent;
    QWidget *controls = nullptr;

    explicit DrawBrushFixture(EditorBrushDraw::BrushDrawType kind, const QList<QPair<QString, QByteArray>> &sets = {})
        : brush(kind)
    {
        controls = brush.createControlWidget(&parent);
        // Entering fills the list from the bundle and follows its choices; the
        // sets of the test then take the list's place.
        brush.enter();
        QList<CoImageListItem> items;
        // Each set becomes an ini file and a list item pointing at it, with "defpath" holding the
        // same path without the extension. Without sets the list gets one group with no items,
        // which is enough for a test that never chooses a tip.
        for (const auto &set : sets) {
            const QString path = dir + "/" + set.first + ".ini";
            LvTest::writeFile(path, set.second);
            items << CoImageListItem(set.first, set.first, path, QColor(), QVariantMap{{"defpath", dir + "/" + set.first}});
        }
        brush.tipList()->setData({CoImageListGroup(QString(), items)});
    }
    QString path(const QString &name) const { return dir + "/" + name + ".ini"; }
    // Stands in for a click in the tip list: the path becomes the current one first, then the
    // signal is emitted by hand. The name must be one of the sets given to the constructor, as the
    // path is built from it.
    void choose(const QString &name)
    {
        brush.tipList()->setFilePath(path(name));
        emit brush.tipList()->fileSelected(path(name), false);
    }
    // Finds a slider by its visible prefix, so the accessors below must build exactly the
    // translated text that the control shows. Gives null when no slider has that prefix.
    CoSliderBox *slider(const QString &prefix) const
    {
        for (CoSliderBox *box : controls->findChildren<CoSliderBox *>())
            if (box->prefix() == prefix)
                return box;
        return nullptr;
    }
    CoSliderBox *strength() const { return slider(EditorBrushDraw::tr("strength")); }
    CoSliderBox *angle() const { return slider(EditorBrushDraw::tr("angle")); }
    CoSliderBox *spacing() const { return slider(EditorBrushDraw::tr("spacing")); }
    CoSliderBox *colorRange() const
    {
        return slider(EditorBrushDraw::tr("filteroption/colorrange") + " (" + EditorBrushDraw::tr("filteroption/hueangle")
                      + ")");
    }
    // findChild returns the first match among all descendants, so this relies on the spacing box
    // being the first check box in the controls.
    QCheckBox *spacingBox() const { return controls->findChild<QCheckBox *>(); }
    CoColorButton *color() const { return controls->findChild<CoColorButton *>(); }
    // The user moving a slider.
    static void drag(CoSliderBox *box, double value)
    {
        // The value is set before the signal goes out, so a slot that reads the slider instead of
        // the argument sees the same number.
        box->setValue(value);
        emit box->valueChanged(value);
    }
};

using DrawTipSets = QList<QPair<QString, QByteArray>>;

} // namespace

class TstDrawBrushes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The slider lookups and the compared brush names go through translated texts, so these have
    // to be loaded before the first test runs.
    void initTestCase() { QVERIFY(EditorTest::loadTexts()); }
    // Runs before each test. Brushes store their settings here and read them back when
    // constructed, so a strength left by one test would otherwise change the starting values of
    // the next.
    void init() { CoConfig::deleteCategory(QStringLiteral("Editor")); }

    void identityAndConfiguration()
    {
        EditorBrushDraw draw(EditorBrushDraw::Draw);
        EditorBrushDraw scatter(EditorBrushDraw::Scatter);
        QCOMPARE(draw.flags(), 0x8A);
        QCOMPARE(scatter.flags(), 0x8A);
        QCOMPARE(draw.configName(), QStringLiteral("Draw"));
        QCOMPARE(scatter.configName(), QStringLiteral("Scatter"));
        QCOMPARE(draw.iconName(), QStringLiteral("editor_draw"));
        QCOMPARE(scatter.iconName(), QStringLiteral("editor_scatter"));
        QCOMPARE(draw.name(), QStringLiteral("Draw"));
        QCOMPARE(scatter.name(), QStringLiteral("Scatter"));
        QCOMPARE(draw.engine()->amount(), 50);
        QVERIFY(draw.currentTipPath().isEmpty());
        DrawBrushFixture f(EditorBrushDraw::Scatter);
        // The scatter brush starts at strength 100 where the drawing brush above starts at 50.
        QCOMPARE(f.strength()->value(), 100.0);
        // Strength and tip are stored; blend mode and opacity come back as normal and 100.
        f.brush.engine()->setBlendMode(ColorUtil::BlendScreen);
        f.brush.engine()->setOpacity(30);
        DrawBrushFixture::drag(f.strength(), 64);
        // The second brush is built while the first is still alive, so the 64 it reads must have
        // been stored by the slider move itself and not by the first brush's destruction.
        EditorBrushDraw again(EditorBrushDraw::Scatter);
        QCOMPARE(again.engine()->amount(), 64);
        QCOMPARE(int(again.engine()->blendMode()), 0);
        QCOMPARE(again.engine()->opacity(), 100);
    }

    void configuredPathOutsideTheRoot()
    {
        // The amount is given as text and still has to arrive as the number 70. Refusing the path
        // must not discard the rest of the stored settings.
        CoConfig::setValue(QStringLiteral("Editor/Brush.Draw"),
                           QVariantMap{{"amount", "70"}, {"path", "/etc/../etc/tips/evil.ini"}});
        EditorBrushDraw outside(EditorBrushDraw::Draw);
        QVERIFY(outside.currentTipPath().isEmpty());
        QCOMPARE(outside.engine()->amount(), 70);
        // The path is built from the drawing brush's own tip root, which is why the drawing brush
        // keeps it and the scatter brush further down, given the very same path, starts without a
        // tip.
        const QString inside = CoResource::path(EditorBrushDraw::tipRoot(EditorBrushDraw::Draw)) + "/free/pencil.ini";
        CoConfig::setValue(QStringLiteral("Editor/Brush.Draw"), QVariantMap{{"path", inside}});
        EditorBrushDraw accepted(EditorBrushDraw::Draw);
        QCOMPARE(accepted.currentTipPath(), inside);
        // A scatter brush does not take a drawing tip.
        CoConfig::setValue(QStringLiteral("Editor/Brush.Scatter"), QVariantMap{{"path", inside}});
        EditorBrushDraw scatter(EditorBrushDraw::Scatter);
        QVERIFY(scatter.currentTipPath().isEmpty());
    }

    void tipModes()
    {
        // The sets cover the three modes: no mode key gives 1, "color" gives 2 and "internal"
        // gives 0. The spacings 250 and 0 lie outside the accepted range and come out as 100 and
        // 1.
        DrawBrushFixture f(EditorBrushDraw::Draw,
                           DrawTipSets{{"plain", "spacing = 250\n"}, {"color", "mode = color\nspacing = 0\n"},
                                       {"soft", "mode = internal\n"}});
        f.choose("plain");
        QCOMPARE(int(f.brush.engine()->mode()), 1);
        // isHidden is asked instead of isVisible because the parent widget is never shown, and a
        // child of an unshown parent counts as not visible whatever its own state.
        QVERIFY(!f.color()->isHidden());
        QCOMPARE(f.brush.engine()->spacing(), 100);
        QVERIFY(f.spacing()->isHidden());
        QVERIFY(f.spacingBox()->isHidden());
        // The engine is given the image path, which is the ini path with its extension replaced by
        // png.
        QCOMPARE(f.brush.engine()->path(), f.dir + "/plain.png");
        f.choose("color");
        QCOMPARE(int(f.brush.engine()->mode()), 2);
        QVERIFY(f.color()->isHidden());
        QCOMPARE(f.brush.engine()->spacing(), 1);
        f.choose("soft");
        QCOMPARE(int(f.brush.engine()->mode()), 0);
        QVERIFY(!f.color()->isHidden());
        QVERIFY(!f.spacing()->isHidden());
        QCOMPARE(f.brush.currentTipPath(), f.path("soft"));
    }

    void sizeRequests()
    {
        DrawBrushFixture f(EditorBrushDraw::Draw, DrawTipSets{{"big", "brush-size = 75\n"}, {"neg", "brush-size = -3\n"},
                                                             {"none", "mode = internal\n"}});
        // The spy is created after the fixture has entered the brush, so it counts only the
        // requests caused by the choices below.
        QSignalSpy sizes(&f.brush, &EditorBrush::brushSizeChanged);
        f.choose("big");
        f.choose("neg");
        f.choose("none");
        // Three choices give two requests: 75 is cut to 60, -3 is raised to 0, and the tip without
        // the key stays silent.
        QCOMPARE(sizes.size(), 2);
        QCOMPARE(sizes.at(0).first().toInt(), 60);
        QCOMPARE(sizes.at(1).first().toInt(), 0);
        // A remembered size does not make a tip without the key ask for one; a tip
        // with the key gets its remembered size back.
        f.brush.processCommand(EditorBrush::RadiusCommand, 25);
        f.choose("big");
        f.choose("none");
        f.choose("big");
        // Two earlier requests plus one for each of the two choices of "big" make 4. The last asks
        // for the remembered 25 and not for the 60 derived from the file, because leaving "big"
        // stored the last reported radius.
        QCOMPARE(sizes.size(), 4);
        QCOMPARE(sizes.last().first().toInt(), 25);
        // A reported radius of 0 keeps "brushSize" out of the memory.
        f.brush.processCommand(EditorBrush::RadiusCommand, 0);
        // Choosing another tip is what writes the memory of the one being left, so "big" must be
        // left before its entry, keyed by its ini path, can be checked.
        f.choose("none");
        QVERIFY(!f.brush.tipMemory().value(f.path("big")).toMap().contains("brushSize"));
    }

    void tipMemory()
    {
        DrawBrushFixture f(EditorBrushDraw::Draw, DrawTipSets{{"a", "mode = internal\n"}, {"b", "mode = internal\n"}});
        f.choose("a");
        DrawBrushFixture::drag(f.angle(), 30);
        QCOMPARE(f.brush.engine()->angle(), 30);
        // A tip chosen for the first time starts from angle 0 and does not inherit the 30 of the
        // previous tip. Both the slider and the engine are compared, since the two have to change
        // together.
        f.choose("b");
        QCOMPARE(f.angle()->value(), 0.0);
        QCOMPARE(f.brush.engine()->angle(), 0);
        f.choose("a");
        QCOMPARE(f.angle()->value(), 30.0);
        QCOMPARE(f.brush.engine()->angle(), 30);
    }

    void strengthRanges()
    {
        DrawBrushFixture f(EditorBrushDraw::Draw,
                           DrawTipSets{{"r", "strength-range = 20,80\n"}, {"one", "strength-range = 20\n"},
                                       {"wild", "strength-range = 90,10\nspace-range = 5, 0.5\npreview-scale = 1000\n"}});
        // The strength belongs to the brush and not to a tip, so this 100 holds through the
        // choices below. With 20,80 it maps to the upper end, 0.8; a range with a single number is
        // ignored and gives the full 1.0.
        DrawBrushFixture::drag(f.strength(), 100);
        f.choose("r");
        QCOMPARE(f.brush.engine()->strength(), 0.8);
        f.choose("one");
        QCOMPARE(f.brush.engine()->strength(), 1.0);
        // Bounded: a range upside down and a huge preview scale fall back.
        f.choose("wild");
        QCOMPARE(f.brush.engine()->strength(), 1.0);
        QCOMPARE(f.brush.preview()->previewScale(), 1.0);
        QCOMPARE(f.brush.engine()->getVariable().value("spaceMin").toDouble(), 0.01);
        QCOMPARE(f.brush.engine()->getVariable().value("spaceMax").toDouble(), 2.0);
    }

    void scatterControls()
    {
        DrawBrushFixture f(EditorBrushDraw::Scatter,
                           DrawTipSets{{"user", "jitter-userhue = 1\njitter-hue = -35, 10\n"},
                                       {"abs", "jitter-userhue = 1\njitter-hue = 30\njitter-colortype = absolute\n"},
                                       {"plain", "jitter-scale = 0.5, 1\n"}});
        // The angle slider is already hidden before any tip is chosen, and it stays hidden after
        // the last choice.
        QVERIFY(f.angle()->isHidden());
        f.choose("user");
        QVERIFY(!f.colorRange()->isHidden());
        // The range -35, 10 shows as 35 on the slider and in the engine's hue range, while the
        // jitter parameters keep the text as it was written.
        QCOMPARE(f.colorRange()->value(), 35.0);
        QCOMPARE(f.brush.engine()->hueRange(), 35);
        QCOMPARE(f.brush.engine()->jitterParams().value("jitter-hue").toString(), QStringLiteral("-35, 10"));
        f.choose("abs");
        QVERIFY(f.colorRange()->isHidden());
        QVERIFY(f.color()->isHidden());
        f.choose("plain");
        QVERIFY(f.colorRange()->isHidden());
        QVERIFY(f.angle()->isHidden());
        QCOMPARE(f.brush.engine()->color(), QColor(Qt::yellow));
    }

    void modeCommand()
    {
        // No control widget is created here, so the command has to work on the engine alone.
        // Argument 2 selects draw mode 1, which the drawing context treats as minus mode, and 0
        // returns to normal drawing.
        EditorBrushDraw brush(EditorBrushDraw::Draw);
        brush.processCommand(EditorBrush::ModeCommand, 2);
        QCOMPARE(int(brush.engine()->drawMode()), 1);
        brush.processCommand(EditorBrush::ModeCommand, 0);
        QCOMPARE(int(brush.engine()->drawMode()), 0);
    }

    // The drawing brush chosen in the brush dialog, a stroke of the mouse on the
    // canvas, undone from the dialog and replayed from the brush's parameters.
    void strokeOnTheCanvas()
    {
        BrushEditor editor(EditorTest::picture(40, QSize(400, 300)));
        editor.enter();
        EditorBrushPropertyDialog *dialog = editor.dialog();
        QVERIFY(dialog);
        CoIconButton *button = dialog->brushButton(1);
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
        auto *brush = qobject_cast<EditorBrushDraw *>(editor.layer()->brush());
        QVERIFY(brush);
        QVERIFY(brush->tipList()->listWidget());
        // copy makes a deep copy, so painting into the context's image later cannot alter this
        // picture, which serves both as the replay's input and as the expected result of the undo.
        const QImage source = editor.engine()->context()->resultImage().copy();
        QVERIFY(editor.stroke({QPoint(50, 150), QPoint(120, 130), QPoint(200, 170), QPoint(300, 150)}));
        // The mouse stroke only queues drawing jobs. Copying the result before the count reaches 0
        // could catch a half-painted stroke.
        QVERIFY(QTest::qWaitFor([&] { return brush->engine()->jobCount() == 0; }, 10000));
        const QImage painted = editor.engine()->context()->resultImage().copy();
        QVERIFY(painted != source);
        // The whole stroke of four points counts as one undo step.
        QCOMPARE(brush->processCommand(EditorBrush::UndoCountQuery, {}).toInt(), 1);

        // Replay of the brush's data onto a copy of the source.
        QImage replay = source.copy();
        // Both images travel as untyped pointers inside the map, so they must stay alive during
        // the call. The result is compared right afterwards without waiting, and an exact match
        // requires the parameters to describe the stroke completely.
        brush->processCommand(EditorBrush::RestoreCommand,
                              QVariantMap{{"sourceImage", QVariant::fromValue(static_cast<void *>(const_cast<QImage *>(&source)))},
                                          {"resultImage", QVariant::fromValue(static_cast<void *>(&replay))},
                                          {"brushParameters", brush->parameters()}});
        QCOMPARE(replay, painted);

        QTest::mouseClick(dialog->undoButton(), Qt::LeftButton, Qt::NoModifier, dialog->undoButton()->rect().center());
        QVERIFY(waitIdle(*editor.engine()));
        // The click returns before the undo is finished. The step count and the picture are polled
        // separately, because the count reaching 0 does not by itself show that the canvas has its
        // old pixels back.
        QVERIFY(QTest::qWaitFor([&] { return brush->engine()->undoCount() == 0; }, 10000));
        QVERIFY(QTest::qWaitFor([&] { return editor.engine()->context()->resultImage() == source; }, 10000));
    }
};

// The class with Q_OBJECT lives in a source file, so the generated moc code has to be included
// after its definition.
LV_TEST_CLASS(TstDrawBrushes)
#include "tst_drawbrushes.moc"
