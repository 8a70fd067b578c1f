// The liquify and mixer brushes as the brush engine drives them: their strength by
// configuration and slider, the liquify mode rows and enter(), the numbered
// commands (strokes, queries, undo and redo through job maps, restore) and the
// registration of both in the brush factory.
#include "LvTest.h"

#include "BrushEditor.h"
#include "BrushLiquifyEngine.h"
#include "BrushMixerEngine.h"
#include "CoConfig.h"
#include "CoSliderBox.h"
#include "EditorBrushFactory.h"
#include "EditorBrushLiquify.h"
#include "EditorBrushMixer.h"
#include "HistoryManager.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QMouseEvent>
#include <QWidget>

#include <memory>

namespace {

QImage deformRamp(const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(x * 255 / size.width(), y * 255 / size.height(), (x * y) % 256));
    return image;
}

QVariantMap deformJob(QImage *source, QImage *result, const QVariantMap &brushParameters = QVariantMap())
{
    return {{QStringLiteral("sourceImage"), QVariant::fromValue(static_cast<void *>(source))},
            {QStringLiteral("resultImage"), QVariant::fromValue(static_cast<void *>(result))},
            {QStringLiteral("brushParameters"), brushParameters}};
}

// One stroke through the brush's commands.
void deformStroke(EditorBrush &brush, const QList<QPoint> &points)
{
    brush.processCommand(EditorBrush::PressCommand, points.first());
    for (int i = 1; i < points.size(); ++i)
        brush.processCommand(EditorBrush::MoveCommand, points.at(i));
    brush.processCommand(EditorBrush::ReleaseCommand, points.last());
}

int deformDifferent(const QImage &a, const QImage &b)
{
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            count += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    return count;
}

// A left drag through the picture's pixels as the view's viewport receives it from
// the mouse.
void deformDragOnTheViewport(BrushTest::BrushEditor &editor, const QList<QPoint> &pixels)
{
    QWidget *viewport = editor.view()->viewport();
    auto at = [&](const QPoint &pixel) { return editor.view()->mapFromScene(editor.scenePoint(pixel)); };
    QMouseEvent press(QEvent::MouseButtonPress, at(pixels.first()), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &press);
    for (int i = 1; i < pixels.size(); ++i) {
        QMouseEvent move(QEvent::MouseMove, at(pixels.at(i)), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
    }
    QMouseEvent release(QEvent::MouseButtonRelease, at(pixels.last()), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &release);
}

} // namespace

class TstDeformBrushes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { CoConfig::deleteCategory(QStringLiteral("Editor")); }

    void identityAndDefaults()
    {
        EditorBrushLiquify liquify;
        QCOMPARE(liquify.flags(), 0x88);
        QCOMPARE(liquify.configName(), QStringLiteral("Liquify"));
        QCOMPARE(liquify.helpId(), QStringLiteral("editor_tools_liquify"));
        QCOMPARE(liquify.engine()->amount(), 30);
        EditorBrushMixer mixer;
        QCOMPARE(mixer.flags(), 0x98);
        QCOMPARE(mixer.configName(), QStringLiteral("Mixerbrush"));
        QVERIFY(mixer.helpId().isEmpty());
        QCOMPARE(mixer.engine()->amount(), 25);
        // A stored strength is taken at construction.
        CoConfig::setValue(QStringLiteral("Editor/Brush.Liquify"), QVariantMap{{"amount", 64}});
        EditorBrushLiquify stored;
        QCOMPARE(stored.engine()->amount(), 64);
    }

    // Both are made by the brush factory under their types.
    void registeredInTheFactory()
    {
        EditorBrushFactory factory;
        QVERIFY(qobject_cast<EditorBrushLiquify *>(factory.brushOfType(16)));
        QVERIFY(qobject_cast<EditorBrushMixer *>(factory.brushOfType(14)));
        QCOMPARE(factory.brushOfType(16)->type(), 16);
    }

    // enter() starts in move mode with its row checked, whatever was chosen; the
    // rows set the engine's mode; the slider at 57.9 stores 57.
    void liquifyControls()
    {
        EditorBrushLiquify brush;
        std::unique_ptr<QWidget> controls(brush.createControlWidget(nullptr));
        QButtonGroup *group = brush.modeGroup();
        QVERIFY(group);
        QCOMPARE(group->buttons().size(), 6);
        // The last row is checked as the rows are built.
        QCOMPARE(group->checkedId(), int(BrushLiquifyEngine::SwirlCcw));
        group->button(BrushLiquifyEngine::Grow)->click();
        QCOMPARE(int(brush.engine()->mode()), int(BrushLiquifyEngine::Grow));
        brush.enter();
        QCOMPARE(int(brush.engine()->mode()), int(BrushLiquifyEngine::Move));
        QCOMPARE(group->checkedId(), int(BrushLiquifyEngine::Move));

        brush.strengthSlider()->setValue(57.9);
        QCOMPARE(brush.engine()->amount(), 57);
        QCOMPARE(CoConfig::mapValue(brush.configKey(), QVariantMap()).value("amount").toInt(), 57);
    }

    void mixerSlider()
    {
        EditorBrushMixer brush;
        std::unique_ptr<QWidget> controls(brush.createControlWidget(nullptr));
        brush.strengthSlider()->setValue(41);
        QCOMPARE(brush.engine()->amount(), 41);
        QCOMPARE(CoConfig::mapValue(brush.configKey(), QVariantMap()).value("amount").toInt(), 41);
    }

    // The mixer answers only 1 to 4 and 10; 4 says whether it holds strokes.
    void mixerCommands()
    {
        QImage source = deformRamp(QSize(80, 60));
        QImage result = source.copy();
        EditorBrushMixer brush;
        brush.prepare(&source, &result);
        brush.setRadius(6);
        QCOMPARE(brush.processCommand(EditorBrush::ModifiedQuery, QVariant()).toBool(), false);
        deformStroke(brush, {{10, 10}, {30, 20}, {50, 30}});
        QCOMPARE(brush.processCommand(EditorBrush::ModifiedQuery, QVariant()).toBool(), true);
        const QVariantMap job = deformJob(&source, &result);
        for (int id : {5, 6, 7, 8, 9, 11, 12, 13})
            QVERIFY2(!brush.processCommand(id, job).isValid(), qPrintable(QString::number(id)));
        // Restore paints the records again onto a copy of the source.
        QImage replayed = source.copy();
        brush.processCommand(EditorBrush::RestoreCommand, deformJob(&source, &replayed, brush.parameters()));
        QCOMPARE(deformDifferent(replayed, result), 0);
        QVERIFY(deformDifferent(result, source) > 0);
    }

    // Commands 5 to 9 on liquify: counts, discard, undo and redo through job maps.
    void liquifyHistoryCommands()
    {
        QImage source = deformRamp(QSize(120, 90));
        QImage result = source.copy();
        EditorBrushLiquify brush;
        brush.prepare(&source, &result);
        brush.setRadius(15);
        QCOMPARE(brush.processCommand(EditorBrush::DiscardCommand, QVariant()).toBool(), false);
        deformStroke(brush, {{20, 20}, {40, 25}});
        deformStroke(brush, {{60, 40}, {80, 50}});
        deformStroke(brush, {{90, 70}, {70, 60}});
        QCOMPARE(brush.processCommand(EditorBrush::UndoCountQuery, QVariant()).toInt(), 3);
        const QImage stroked = result.copy();

        const QVariantMap job = deformJob(&source, &result);
        QVERIFY(brush.processCommand(EditorBrush::UndoCommand, job).toBool());
        QCOMPARE(brush.processCommand(EditorBrush::RedoCountQuery, QVariant()).toInt(), 1);
        QVERIFY(brush.processCommand(EditorBrush::RedoCommand, job).toBool());
        QCOMPARE(deformDifferent(result, stroked), 0);
        // A job without an image does nothing.
        QVERIFY(!brush.processCommand(EditorBrush::UndoCommand, QVariantMap()).toBool());
        QCOMPARE(brush.processCommand(EditorBrush::UndoCountQuery, QVariant()).toInt(), 3);

        // The records under "data" rebuild the result from the source.
        QImage replayed = source.copy();
        QVERIFY(!brush.processCommand(EditorBrush::RestoreCommand,
                                      deformJob(&source, &replayed, brush.parameters()))
                     .isValid());
        QCOMPARE(deformDifferent(replayed, stroked), 0);

        QVERIFY(brush.processCommand(EditorBrush::DiscardCommand, QVariant()).toBool());
        QCOMPARE(brush.processCommand(EditorBrush::UndoCountQuery, QVariant()).toInt(), 0);
        QCOMPARE(brush.processCommand(EditorBrush::RedoCountQuery, QVariant()).toInt(), 3);
        QCOMPARE(brush.engine()->fieldAt(40, 25), QPointF());
        for (int id : {11, 12, 13})
            QVERIFY(!brush.processCommand(id, QVariant()).isValid());
    }

    // Liquify in the editor: chosen in the brush dialog, a drag on the canvas,
    // undone and redone with the brush mode's buttons, applied, and rebuilt from
    // its records when the history steps back over it and forward again.
    void liquifyStrokeInTheEditor()
    {
        BrushTest::BrushEditor editor(deformRamp(QSize(400, 300)));
        editor.enter();
        EditorBrushPropertyDialog *dialog = editor.dialog();
        QVERIFY(dialog);
        CoIconButton *button = dialog->brushButton(16);
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
        auto *brush = qobject_cast<EditorBrushLiquify *>(editor.layer()->brush());
        QVERIFY(brush);
        QCOMPARE(int(brush->engine()->mode()), int(BrushLiquifyEngine::Move));
        auto current = [&] { return editor.engine()->context()->resultImage().copy(); };
        auto idle = [&] { return QTest::qWaitFor([&] { return editor.engine()->isIdle(); }, 10000); };
        const QImage source = current();

        deformDragOnTheViewport(editor, {QPoint(120, 150), QPoint(150, 150), QPoint(180, 155), QPoint(210, 160)});
        QVERIFY(idle());
        const QImage stroked = current();
        QVERIFY(deformDifferent(stroked, source) > 100);
        QCOMPARE(brush->processCommand(EditorBrush::UndoCountQuery, {}).toInt(), 1);
        // Far from the drag nothing moved.
        QCOMPARE(stroked.pixel(390, 10), source.pixel(390, 10));

        QTest::mouseClick(dialog->undoButton(), Qt::LeftButton, Qt::NoModifier, dialog->undoButton()->rect().center());
        QVERIFY(QTest::qWaitFor([&] { return idle() && deformDifferent(current(), source) == 0; }, 10000));
        QCOMPARE(brush->processCommand(EditorBrush::RedoCountQuery, {}).toInt(), 1);
        QTest::mouseClick(dialog->redoButton(), Qt::LeftButton, Qt::NoModifier, dialog->redoButton()->rect().center());
        QVERIFY(QTest::qWaitFor([&] { return idle() && deformDifferent(current(), stroked) == 0; }, 10000));

        HistoryManager *history = editor.area()->historyManager();
        const int entries = history->entryCount();
        QTest::mouseClick(dialog->applyButton(), Qt::LeftButton, Qt::NoModifier, dialog->applyButton()->rect().center());
        QVERIFY(idle());
        QCOMPARE(history->entryCount(), entries + 1);
        QCOMPARE(deformDifferent(editor.area()->qImage(), stroked), 0);

        editor.area()->undo();
        QVERIFY(QTest::qWaitFor([&] { return !history->isReplaying(); }, 10000));
        QCOMPARE(deformDifferent(editor.area()->qImage(), source), 0);
        // Forward again without the snapshot: the stroke records are replayed.
        QVERIFY(history->entry(entries).image.isNull());
        editor.area()->redo();
        QVERIFY(QTest::qWaitFor([&] { return !history->isReplaying() && editor.engine()->isIdle(); }, 10000));
        QCOMPARE(deformDifferent(editor.area()->qImage(), stroked), 0);
    }
};

LV_TEST_CLASS(TstDeformBrushes)
#include "tst_deformbrushes.moc"
