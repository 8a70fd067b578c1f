// The healing and freckle brushes: what their workers receive, their controls in
// and out of developer testing mode, and when the factory offers them.
#include "BrushDoubles.h"
#include "BrushEditor.h"
#include "BrushWorkerDoubles.h"

#include "CoSettings.h"
#include "EditorBrushFreckleRemoval.h"
#include "EditorBrushInpaint.h"
#include "LvTest.h"

#include "CoIconButton.h"
#include "CoSliderBox.h"
#include "EditorBrushEngineContext.h"
#include "EditorBottomFrame.h"
#include "GraphicsView.h"
#include "HistoryManager.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPainter>
#include <QRadioButton>

using namespace BrushTest;

namespace {

// Every pixel tells its place: red x, green y.
QImage healingPhoto(const QSize &size)
{
    // qRgb gives alpha 255, so premultiplied storage keeps the colours exactly as set. Coordinates
    // wrap at 256, so a pixel's place is unique only in pictures up to 256 x 256; the largest one
    // used here is 60 x 40.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, 90));
    return image;
}

// A variant that is missing or holds another type yields null, so a mask the brush forgot to send
// fails the comparison with the mask's address. Only the address is compared, not the pixels.
void *healingPointerOf(const QVariant &value)
{
    return value.value<void *>();
}

// Searches the whole tree below the controls and takes the first button whose caption matches
// exactly; null if there is none, which healingClick reports.
QAbstractButton *healingButton(QWidget *controls, const QString &text)
{
    for (QAbstractButton *button : controls->findChildren<QAbstractButton *>())
        if (button->text() == text)
            return button;
    return nullptr;
}

// A failed QVERIFY returns from this helper only: the test is marked as failed, but the calling
// slot runs on to its next line.
void healingClick(QAbstractButton *button)
{
    QVERIFY(button);
    // On the mark: radio buttons and check boxes take clicks on their mark and caption only.
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(6, button->height() / 2));
}

// Warm skin with a little texture and a dark spot of radius 6 at (200, 150).
QImage healingSkinWithSpot()
{
    QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x) {
            // The remainder is 0 to 8, so t runs from -4 to 4: at (0, 0) it is -4, at (1, 0) it is
            // 3. Adding the same t to all three channels varies the brightness only. By qGray the
            // skin lies between 180 and 188 and the spot's colour gives 48, which leaves room for
            // the limits of 60 and 160 in strokeHealsASpot.
            const int t = ((x * 7 + y * 13) % 9) - 4;
            image.setPixel(x, y, qRgb(222 + t, 172 + t, 142 + t));
        }
    QPainter painter(&image);
    // An outline would be drawn in the pen's colour and widen the spot beyond its radius of 6.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(70, 40, 30));
    painter.drawEllipse(QPoint(200, 150), 6, 6);
    return image;
}

// The darkest grey of the spot's square.
int healingDarkest(const QImage &image)
{
    // Starts at the lightest grey, so any pixel can lower it. The 15 x 15 square is centred on
    // (200, 150) and leaves a margin of a pixel around the radius of 6. Taking the minimum instead
    // of a mean means that a single dark pixel left over shows in the result.
    int darkest = 255;
    for (int y = 143; y <= 157; ++y)
        for (int x = 193; x <= 207; ++x)
            darkest = qMin(darkest, qGray(image.pixel(x, y)));
    return darkest;
}

// A left-button drag over the viewport through the pictures' pixels, as the pointer makes it.
void healingDrag(BrushEditor &editor, const QList<QPoint> &pixels)
{
    // The list must not be empty, since its first and last points place the press and the release.
    // The events go to the viewport, the widget that receives the mouse in a graphics view, so
    // each picture pixel is mapped to the scene and from there to viewport coordinates.
    GraphicsView *view = editor.view();
    QWidget *port = view->viewport();
    const auto at = [&](const QPoint &pixel) { return view->mapFromScene(editor.scenePoint(pixel)); };
    QTest::mouseMove(port, at(pixels.first()));
    QTest::mousePress(port, Qt::LeftButton, Qt::NoModifier, at(pixels.first()));
    for (const QPoint &pixel : pixels) {
        // A move has no button of its own, but the left one is listed as held; that is what tells
        // a drag from a hover. sendEvent delivers each move before the next is built, so no points
        // are merged.
        QMouseEvent move(QEvent::MouseMove, at(pixel), port->mapToGlobal(at(pixel)), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(port, &move);
    }
    QTest::mouseRelease(port, Qt::LeftButton, Qt::NoModifier, at(pixels.last()));
}

} // namespace

// Most tests put a ScopedWorker in place of the real worker and read from its record what the
// brush sent. strokeHealsASpot and realWorkersOffered set up none and so run against the workers
// the library enters. Brushes are either driven directly through processImage and their control
// widget, or through a whole BrushEditor with pointer events.
class TstHealingBrushes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the tests; if it fails, Qt Test skips them all. Many of them look up
    // controls by their caption.
    void initTestCase() { QVERIFY(EditorTest::loadTexts()); }
    // Runs after each test and each data row, failed ones included, so testing mode switched on in
    // one test cannot reach the next. Tests that need it off rely on this and do not set it
    // themselves.
    void cleanup() { CoSettings::setTesting(false); }

    void healingHasNoControlsOutsideTestingMode()
    {
        ScopedWorker worker(QStringLiteral("FilterInpaintWorker"));
        EditorBrushInpaint brush;
        QWidget parent;
        QVERIFY(!brush.createControlWidget(&parent));
        // The whole map is compared, so a key added to the brush's parameters fails here as much
        // as a changed default.
        QCOMPARE(brush.parameters(), (QVariantMap{{"opacity", 100},
                                                  {"opacityAdaptive", false},
                                                  {"method", 0},
                                                  {"type", 2},
                                                  {"antialias", true},
                                                  {"iteration", 3}}));
        QCOMPARE(brush.flags(), 0x58);
    }

    // The method is the choice kept in the parameters, the scale is what the worker gets for it.
    // The two are not in the same order: methods 1, 2 and 3 become scales 8, 4 and 1, and 0 stays
    // 0.
    void healingSendsScaleMaskAndRect_data()
    {
        QTest::addColumn<int>("method");
        QTest::addColumn<int>("scale");
        QTest::newRow("auto") << 0 << 0;
        QTest::newRow("8") << 1 << 8;
        QTest::newRow("4") << 2 << 4;
        QTest::newRow("1") << 3 << 1;
    }
    void healingSendsScaleMaskAndRect()
    {
        QFETCH(int, method);
        QFETCH(int, scale);
        ScopedWorker worker(QStringLiteral("FilterInpaintWorker"));
        EditorBrushInpaint brush;
        // The brush passes on the address of this mask, not a copy, so the mask has to live until
        // processImage has returned.
        QImage mask(60, 40, QImage::Format_Alpha8);
        mask.fill(0);
        brush.setMaskImage(&mask);
        const QImage source = healingPhoto(QSize(60, 40));
        const QRect rect(10, 5, 20, 10);
        // Type, iteration and antialias all differ from the brush's defaults (2, 3 and true), so a
        // brush that sent its own settings instead of this map would fail below.
        const QImage result = brush.processImage(
            source, rect, {{"method", method}, {"type", 1}, {"iteration", 10}, {"antialias", false}}, 0, 100);
        // The result is only the 20 x 10 piece under the rect, while the worker is given the whole
        // picture and finds the place through srcRect.
        QCOMPARE(result, source.copy(rect));
        QCOMPARE(worker.record->imageSize, source.size());
        const QVariantMap sent = worker.record->parameters;
        QCOMPARE(sent.value("scale").toInt(), scale);
        QCOMPARE(sent.value("type").toInt(), 1);
        QCOMPARE(sent.value("iteration").toInt(), 10);
        QCOMPARE(sent.value("antialias").toBool(), false);
        QCOMPARE(sent.value("srcRect").toRect(), rect);
        QCOMPARE(healingPointerOf(sent.value("maskImage")), static_cast<void *>(&mask));
    }

    void healingOfNothing()
    {
        ScopedWorker worker(QStringLiteral("FilterInpaintWorker"));
        EditorBrushInpaint brush;
        // A rect of width 0 is empty: the brush returns a null image without starting the worker,
        // so the record still counts no runs.
        QVERIFY(brush.processImage(healingPhoto(QSize(20, 20)), QRect(3, 3, 0, 5), brush.parameters(), 0, 100).isNull());
        QCOMPARE(worker.record->runs, 0);
        // A worker that gives nothing (a cancelled job) changes nothing either.
        ScopedWorker nothing(QStringLiteral("FilterInpaintWorker"), ScopedWorker::GivingNothing);
        // This rect has a content of 4 x 5 pixels, so the null image comes from the worker's
        // missing result and not from the check for an empty rect.
        EditorBrushInpaint cancelled;
        QVERIFY(cancelled.processImage(healingPhoto(QSize(20, 20)), QRect(3, 3, 4, 5), brush.parameters(), 0, 100)
                    .isNull());
    }

    // In testing mode the page chooses the engine, and the scale row belongs to the
    // exemplar engine; jobs then heal with what the page shows.
    void healingPageInTestingMode()
    {
        // Has to come before createControlWidget, which gives no widget outside testing mode.
        CoSettings::setTesting(true);
        ScopedWorker worker(QStringLiteral("FilterInpaintWorker"));
        EditorBrushInpaint brush;
        QWidget parent;
        QWidget *controls = brush.createControlWidget(&parent);
        QVERIFY(controls);
        // isVisible is true only for widgets whose window is shown, so without this the checks of
        // the scale row would mean nothing.
        showInWindow(parent, controls);
        const QList<QComboBox *> boxes = controls->findChildren<QComboBox *>();
        QCOMPARE(boxes.size(), 2);
        // The order of the two boxes is not taken for granted: the type box is known by its four
        // entries, the first starting with "Patch".
        QComboBox *types = boxes.at(0)->count() == 4 && boxes.at(0)->itemText(0).startsWith("Patch") ? boxes.at(0)
                                                                                                     : boxes.at(1);
        QComboBox *iterations = types == boxes.at(0) ? boxes.at(1) : boxes.at(0);
        QVERIFY(brush.scaleRow() && !brush.scaleRow()->isVisible());
        QSignalSpy changed(&brush, &EditorBrush::parameterChanged);

        types->setFocus();
        QTest::keyClick(types, Qt::Key_End);
        QCOMPARE(types->currentText(), QStringLiteral("Exemplar"));
        QVERIFY(brush.scaleRow()->isVisible());
        QCOMPARE(changed.count(), 1);
        // The last entry is already chosen, so the key changes nothing and no signal may follow.
        QTest::keyClick(types, Qt::Key_End);
        QCOMPARE(changed.count(), 1);
        QTest::keyClick(types, Qt::Key_Up);
        QCOMPARE(types->currentText(), QStringLiteral("Patch Match (Single)"));
        QVERIFY(!brush.scaleRow()->isVisible());
        QCOMPARE(changed.count(), 2);
        // Back to the exemplar engine, because its scale buttons can be clicked only while their
        // row is visible. This is the third change; the first click on EX4 makes the fourth, the
        // second click none, and Antialias and the iteration box bring the count to 6.
        QTest::keyClick(types, Qt::Key_End);

        healingClick(healingButton(controls, QStringLiteral("EX4")));
        QCOMPARE(changed.count(), 4);
        healingClick(healingButton(controls, QStringLiteral("EX4")));
        QCOMPARE(changed.count(), 4);
        healingClick(healingButton(controls, QStringLiteral("Antialias")));
        iterations->setFocus();
        QTest::keyClick(iterations, Qt::Key_End);
        QCOMPARE(changed.count(), 6);
        QCOMPARE(brush.parameters().value("method").toInt(), 2);

        // A new stroke takes what the page shows.
        const QVariantMap shown = brush.parameters();
        // Exemplar is the last entry of the box but stands for type 0, so the parameter is not the
        // entry's index.
        QCOMPARE(shown.value("type").toInt(), 0);
        QCOMPARE(shown.value("iteration").toInt(), 15);
        QCOMPARE(shown.value("antialias").toBool(), false);

        // A job heals with its own map (an older stroke's, when replayed), not the page's.
        const QImage source = healingPhoto(QSize(30, 30));
        // Each value differs from the page's: the page would send type 0, 15 iterations, no
        // antialias and, for method 2, scale 4.
        brush.processImage(source, QRect(1, 1, 5, 5),
                           {{"method", 1}, {"type", 2}, {"iteration", 5}, {"antialias", true}}, 0, 100);
        const QVariantMap sent = worker.record->parameters;
        QCOMPARE(sent.value("type").toInt(), 2);
        QCOMPARE(sent.value("iteration").toInt(), 5);
        QCOMPARE(sent.value("antialias").toBool(), true);
        QCOMPARE(sent.value("scale").toInt(), 8);
    }

    void freckleMap()
    {
        ScopedWorker worker(QStringLiteral("FilterFreckleRemovalWorker"));
        EditorBrushFreckleRemoval brush;
        const QVariantMap first = brush.parameters();
        QCOMPARE(first, (QVariantMap{{"opacity", 100},
                                     {"opacityAdaptive", false},
                                     {"detail", 1},
                                     {"viewThreshold", false},
                                     {"erode", true},
                                     {"brushRadius", 0}}));
        // The radius is not a control of the page: it enters the map through setRadius. The job
        // below carries 7 and must send 7, not the 12 set here.
        brush.setRadius(12);
        QCOMPARE(brush.parameters().value("brushRadius").toInt(), 12);

        QImage mask(40, 30, QImage::Format_Alpha8);
        mask.fill(0);
        brush.setMaskImage(&mask);
        const QImage source = healingPhoto(QSize(40, 30));
        const QRect rect(4, 6, 10, 8);
        const QImage result = brush.processImage(
            source, rect, {{"detail", 2}, {"viewThreshold", true}, {"erode", false}, {"brushRadius", 7}}, 0, 100);
        QCOMPARE(result, source.copy(rect));
        const QVariantMap sent = worker.record->parameters;
        QCOMPARE(sent.value("detail").toInt(), 2);
        QCOMPARE(sent.value("viewThreshold").toBool(), true);
        QCOMPARE(sent.value("erode").toBool(), false);
        QCOMPARE(sent.value("brushRadius").toInt(), 7);
        QCOMPARE(sent.value("srcRect").toRect(), rect);
        QCOMPARE(healingPointerOf(sent.value("maskImage")), static_cast<void *>(&mask));
    }

    void freckleControls()
    {
        ScopedWorker worker(QStringLiteral("FilterFreckleRemovalWorker"));
        EditorBrushFreckleRemoval brush;
        QWidget parent;
        // Unlike the healing brush, this one has controls without testing mode.
        QWidget *controls = brush.createControlWidget(&parent);
        showInWindow(parent, controls);
        QSignalSpy changed(&brush, &EditorBrush::parameterChanged);
        // Medium is the default detail of 1 and already checked, so clicking it must stay silent.
        // High, Threshold on, Threshold off and Erode then make the four changes counted at the
        // end.
        healingClick(healingButton(controls, QStringLiteral("Medium")));
        QCOMPARE(changed.count(), 0);
        healingClick(healingButton(controls, QStringLiteral("High")));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(brush.parameters().value("detail").toInt(), 2);
        QAbstractButton *threshold = healingButton(controls, QStringLiteral("Threshold"));
        healingClick(threshold);
        QCOMPARE(brush.parameters().value("viewThreshold").toBool(), true);
        healingClick(threshold);
        QCOMPARE(brush.parameters().value("viewThreshold").toBool(), false);
        healingClick(healingButton(controls, QStringLiteral("Erode")));
        QCOMPARE(brush.parameters().value("erode").toBool(), false);
        QCOMPARE(changed.count(), 4);
    }

    // With the real workers: a stroke of the pointer across a dark spot heals it,
    // and one undo brings it back.
    void strokeHealsASpot()
    {
        BrushEditor editor(healingSkinWithSpot());
        editor.enter();
        EditorBrushPropertyDialog *dialog = editor.dialog();
        QVERIFY(dialog);
        CoIconButton *button = dialog->brushButton(15);
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
        QVERIFY(qobject_cast<EditorBrushInpaint *>(editor.layer()->brush()));
        dialog->sizeSlider()->setValue(40);
        // A deep copy, so that later painting into the engine's picture cannot alter what the
        // result is compared with.
        const QImage before = editor.engine()->context()->resultImage().copy();
        QVERIFY(healingDarkest(before) < 60);
        // The path runs from x = 185 to 215 and so enters and leaves the spot, which covers about
        // 194 to 206, on both sides.
        healingDrag(editor, {QPoint(185, 150), QPoint(195, 151), QPoint(205, 149), QPoint(215, 150)});
        // Idle alone could already hold before the job has begun, and a changed picture alone
        // could be seen while work is still going on; only both together mean that the stroke is
        // finished.
        QVERIFY(QTest::qWaitFor(
            [&] { return editor.engine()->isIdle() && editor.engine()->context()->resultImage() != before; }, 30000));
        const QImage healed = editor.engine()->context()->resultImage().copy();
        // The skin's own grey is about 180; the spot's 45.
        QVERIFY2(healingDarkest(healed) > 160, qPrintable(QString::number(healingDarkest(healed))));
        // Far from the stroke nothing moved.
        QCOMPARE(healed.copy(0, 0, 400, 100), before.copy(0, 0, 400, 100));

        // Each stroke is a step of the photo's history: one undo of the editor's
        // bottom bar brings the spot back.
        HistoryManager *history = editor.area()->historyManager();
        // The photo itself is watched here, not the engine's picture: undo acts on the photo's
        // history, so the healed state has to have arrived there first.
        QVERIFY(QTest::qWaitFor([&] { return healingDarkest(editor.area()->qImage()) > 160; }, 10000));
        auto *undo = editor.area()->bottomFrame()->findChild<CoIconButton *>(QStringLiteral("undoButton"));
        QVERIFY(undo && undo->isEnabled());
        QTest::mouseClick(undo, Qt::LeftButton, Qt::NoModifier, undo->rect().center());
        QVERIFY(QTest::qWaitFor([&] { return !history->isReplaying() && editor.engine()->isIdle(); }, 30000));
        // QImage compares formats as well as pixels, so both sides are brought to one format. The
        // undo must restore the photo exactly, not just nearly.
        QCOMPARE(editor.area()->qImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
                 before.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }

    void offeredWhileTheirWorkersAreEntered_data()
    {
        QTest::addColumn<bool>("testing");
        QTest::addColumn<bool>("workers");
        QTest::addColumn<bool>("healing");
        QTest::addColumn<bool>("freckles");
        QTest::newRow("no workers, testing") << true << false << false << false;
        // Healing needs only its worker, while the freckle brush needs its worker and testing mode
        // as well.
        QTest::newRow("workers") << false << true << true << false;
        QTest::newRow("workers, testing") << true << true << true << true;
    }

    // The real workers are entered by the library itself.
    void realWorkersOffered()
    {
        QVERIFY(FilterWorkerRegistry::contains(QStringLiteral("FilterInpaintWorker")));
        QVERIFY(FilterWorkerRegistry::contains(QStringLiteral("FilterFreckleRemovalWorker")));
        for (bool testing : {false, true}) {
            // Set before the editor is built, with a new editor for each mode, so that no brush
            // list is carried over from the other one.
            CoSettings::setTesting(testing);
            BrushEditor editor;
            editor.enter();
            QVERIFY(editor.dialog());
            QVERIFY(editor.dialog()->brushButton(15));
            QCOMPARE(bool(editor.dialog()->brushButton(18)), testing);
        }
    }
    void offeredWhileTheirWorkersAreEntered()
    {
        QFETCH(bool, testing);
        QFETCH(bool, workers);
        QFETCH(bool, healing);
        QFETCH(bool, freckles);
        CoSettings::setTesting(testing);
        // Absent has to hide even the worker that the library enters itself, otherwise the row
        // without workers would still find the healing button.
        const ScopedWorker::Kind kind = workers ? ScopedWorker::Recording : ScopedWorker::Absent;
        ScopedWorker inpaint(QStringLiteral("FilterInpaintWorker"), kind);
        ScopedWorker freckle(QStringLiteral("FilterFreckleRemovalWorker"), kind);
        // Declared after both doubles, so it is built once they are in place and destroyed before
        // they are taken away.
        BrushEditor editor;
        editor.enter();
        EditorBrushPropertyDialog *dialog = editor.dialog();
        QVERIFY(dialog);
        QCOMPARE(bool(dialog->brushButton(15)), healing);
        QCOMPARE(bool(dialog->brushButton(18)), freckles);
        if (healing) {
            CoIconButton *button = dialog->brushButton(15);
            QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
            QVERIFY(qobject_cast<EditorBrushInpaint *>(editor.layer()->brush()));
        }
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so moc's output has to be included after it;
// without that the slots and the meta-object would be undefined.
LV_TEST_CLASS(TstHealingBrushes)
#include "tst_healingbrushes.moc"
