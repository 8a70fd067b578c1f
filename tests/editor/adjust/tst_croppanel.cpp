// The crop tool in an editor tab, opened by its id through the property box: the
// rubber band driven by scene mouse events and keys at several zooms (drawing,
// ratio locks, moving, perspective corners, cursors, its settings), and the panel
// (ratio rows, the custom dialog, perspective, apply with the canvas objects, a
// crop that fails, trim, save-as, copy and the remembered crop area).
#include "EditorTabDoubles.h"

#include "CoBrush.h"
#include "CoConfig.h"
#include "CoIconButton.h"
#include "CropRatioDialog.h"
#include "EditorCropRubberBand.h"
#include "EditorPropertyBox.h"
#include "EditorPropertyCrop.h"
#include "FilterCropWorker.h"
#include "GraphicsView.h"
#include "MimeUtils.h"
#include "SaveUtils.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGraphicsSceneMouseEvent>
#include <QGroupBox>
#include <QMimeData>
#include <QSpinBox>
#include <QStandardItemModel>

using namespace EditorTest;

namespace {

// The band's settings are stored as one map under this key. init() empties it, and the settings
// test reads and plants values through it.
const QString kConfigKey = QStringLiteral("Editor/Crop");

// One editor tab with one photo. The tests work in pixels of that photo, so its size decides the
// limits and centres they expect.
struct EditorCroppanel
{
    explicit EditorCroppanel(const QSize &size, const QString &name = QStringLiteral("photo.png"))
    {
        window.open(picture(120, size), name);
    }
    EditorArea *area() const { return window.area(); }
    EditorPropertyBox *box() const { return area()->propertyBox(); }
    // Returns null when the box shows something other than a crop panel, so callers that check the
    // pointer get a clear failure.
    EditorPropertyCrop *open()
    {
        box()->showPropertyWidget(QStringLiteral("Crop"));
        auto *panel = qobject_cast<EditorPropertyCrop *>(box()->currentWidget());
        // Showing the panel is not enough: the band has to be in the scene and the ratio rows
        // loaded before a test sends events or looks up a row.
        if (panel)
            LvTest::waitFor([&] { return panel->rubberBand()->scene() && panel->ratioModel()->rowCount() > 0; });
        return panel;
    }
    void close() { box()->hidePropertyWidget(); }
    // Declared before the window, so the layers and mode slots exist when it is built and are
    // still there when it is destroyed.
    Layers layers;
    ModeSlots modes;
    Window window;
};

// A scene mouse event at photo pixel p, as the scene offers it to the panel.
bool mouse(EditorPropertyCrop *panel, QEvent::Type type, const QPointF &p, Qt::MouseButtons buttons = Qt::LeftButton)
{
    const QSize size = panel->sourceImageSize();
    QGraphicsSceneMouseEvent event(type);
    // The scene's origin is the middle of the photo, halved as whole numbers. In a 1000 x 1000
    // photo, pixel (10, 20) lies at scene position (-490, -480).
    event.setScenePos(p - QPointF(size.width() / 2, size.height() / 2));
    // The buttons held down tell a drag from a hover: a move with none of them is a hover.
    event.setButtons(buttons);
    // As in Qt's own events, a move names no button of its own, while a press or release names the
    // one that changed.
    event.setButton(type == QEvent::GraphicsSceneMouseMove ? Qt::NoButton : Qt::LeftButton);
    // Events start out accepted. Clearing this first means that a true result comes from the panel
    // having taken the event.
    event.ignore();
    panel->sceneMouseEvent(&event);
    return event.isAccepted();
}

// Sends press, moves and release in the order of a real drag. With no move points the release
// happens where the press was.
void drag(EditorPropertyCrop *panel, const QPoint &from, const QList<QPoint> &to, bool release = true)
{
    mouse(panel, QEvent::GraphicsSceneMousePress, from);
    for (const QPoint &p : to)
        mouse(panel, QEvent::GraphicsSceneMouseMove, p);
    if (release)
        mouse(panel, QEvent::GraphicsSceneMouseRelease, to.isEmpty() ? from : to.last(), Qt::NoButton);
}

bool key(EditorPropertyCrop *panel, int code)
{
    QKeyEvent event(QEvent::KeyPress, code, Qt::NoModifier);
    // Cleared for the same reason as in mouse(): the answer has to come from the panel.
    event.ignore();
    panel->sceneKeyEvent(&event);
    return event.isAccepted();
}

// Both corners belong to the rectangle, so (100, 100) to (299, 199) is 200 x 100 pixels.
QRect inclusive(int x1, int y1, int x2, int y2)
{
    return QRect(QPoint(x1, y1), QPoint(x2, y2));
}

// The view and the band each have their own zoom, so both are set to keep them in step.
void setZoom(EditorPropertyCrop *panel, double zoom)
{
    panel->graphicsView()->setZoom(zoom);
    panel->rubberBand()->setZoom(zoom);
}

// The row of the ratio list with this ratio, or -1.
int rowOf(EditorPropertyCrop *panel, const QSize &ratio)
{
    // The ratio is compared as the stored size, not reduced: 16:9 is found as 16000 x 9000.
    for (int row = 0; row < panel->ratioModel()->rowCount(); ++row)
        if (panel->ratioModel()->item(row)->data(EditorPropertyCrop::RatioRole).toSize() == ratio)
            return row;
    return -1;
}

void clickRow(EditorPropertyCrop *panel, int row)
{
    const QModelIndex index = panel->ratioModel()->index(row, 0);
    panel->ratioListView()->setCurrentIndex(index);
    // Selecting a row from code does not emit clicked(), which a user's click would, so the signal
    // is sent by hand.
    Q_EMIT panel->ratioListView()->clicked(index);
}

Qt::CursorShape cursorOf(EditorPropertyCrop *panel)
{
    return panel->graphicsViewCursor().shape();
}

QImage bordered(const QSize &size, int border)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels. The fill makes the border fully transparent, and the loop
    // then writes the opaque inside.
    image.fill(Qt::transparent);
    for (int y = border; y < size.height() - border; ++y)
        for (int x = border; x < size.width() - border; ++x)
            image.setPixel(x, y, 0xff336699u);
    return image;
}

class TstCropPanel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Later tests compare titles and messages by their text ids, so the texts have to be
        // loaded first.
        QVERIFY(loadTexts());
        CoResource::loadTheme(QStringLiteral("basic"));
    }
    // QtTest calls this before every test function and data row, so a fill saved by one does not
    // reach the next.
    void init() { CoConfig::setValue(kConfigKey, QVariantMap()); }

    // ---------------------------------------------------------- rubber band

    void drawNewRectangle_data()
    {
        // The expected rectangles do not depend on the zoom, since the events are given in photo
        // pixels.
        QTest::addColumn<double>("zoom");
        QTest::newRow("zoom 0.5") << 0.5;
        QTest::newRow("zoom 1") << 1.0;
        QTest::newRow("zoom 2") << 2.0;
    }
    void drawNewRectangle()
    {
        QFETCH(double, zoom);
        EditorCroppanel editor(QSize(1000, 1000));
        EditorPropertyCrop *panel = editor.open();
        QVERIFY(panel);
        setZoom(panel, zoom);
        EditorCropRubberBand *band = panel->rubberBand();
        QSignalSpy changes(band, &EditorCropRubberBand::changed);
        QVERIFY(mouse(panel, QEvent::GraphicsSceneMousePress, QPointF(10, 20)));
        // The press alone leaves the band empty; a rectangle appears with the first sufficient
        // move.
        QVERIFY(band->isEmpty());
        QVERIFY(mouse(panel, QEvent::GraphicsSceneMouseMove, QPointF(19.4, 28.6)));
        // The position is rounded to whole pixels: 19.4 gives 19 and 28.6 gives 29. Columns 10 to
        // 19 and rows 20 to 29 make 10 x 10.
        QCOMPARE(band->rect(), QRect(10, 20, 10, 10));
        QVERIFY(panel->applyButton()->isEnabled());
        // Dragging back to next to the start empties the band and disables Apply, but the drag
        // goes on: the next move draws again.
        mouse(panel, QEvent::GraphicsSceneMouseMove, QPointF(9, 20));
        QVERIFY(band->isEmpty());
        QVERIFY(!panel->applyButton()->isEnabled());
        mouse(panel, QEvent::GraphicsSceneMouseMove, QPointF(8, 29));
        QVERIFY(mouse(panel, QEvent::GraphicsSceneMouseRelease, QPointF(8, 29), Qt::NoButton));
        // Drawn to the left, the start column still belongs to the rectangle, so columns 8 to 10
        // make it 3 wide.
        QCOMPARE(band->rect(), inclusive(8, 20, 10, 29));
        QVERIFY(changes.count() >= 4);
        // A press outside the photo starts at its border.
        drag(panel, QPoint(-50, 1200), {QPoint(-40, 1190)});
        QVERIFY(band->isEmpty() || band->rect().left() >= 0);
    }

    // Without a lock an edge dragged past the other flips the rectangle until the
    // release; a body move stays inside the photo.
    void flipAndMove()
    {
        EditorCroppanel editor(QSize(1000, 1000));
        EditorPropertyCrop *panel = editor.open();
        EditorCropRubberBand *band = panel->rubberBand();
        band->setRect(inclusive(100, 100, 299, 199));
        // The press hits the left edge halfway down, so only the horizontal extent may change.
        mouse(panel, QEvent::GraphicsSceneMousePress, QPointF(100, 150));
        mouse(panel, QEvent::GraphicsSceneMouseMove, QPointF(350, 150));
        QVERIFY(band->isPressed());
        // The old right edge at 299 becomes the left one, and the dragged edge is now the right
        // one at 350.
        QCOMPARE(band->rect(), inclusive(299, 100, 350, 199));
        mouse(panel, QEvent::GraphicsSceneMouseRelease, QPointF(350, 150), Qt::NoButton);
        QCOMPARE(band->rect(), inclusive(299, 100, 350, 199));
        drag(panel, QPoint(320, 150), {QPoint(2000, -500)});
        // The rectangle is now 52 x 100. Moved far to the upper right it keeps that size and stops
        // at column 999 and row 0.
        QCOMPARE(band->rect(), inclusive(948, 0, 999, 99));
    }

    void ratioLocks_data()
    {
        QTest::addColumn<QSize>("ratio");
        QTest::addColumn<QRect>("start");
        QTest::addColumn<QPoint>("grab");
        QTest::addColumn<QPoint>("move");
        QTest::addColumn<QRect>("result");
        QTest::addColumn<QSize>("ratioAfter");
        // The corner goes 20 pixels further right and none down. The result is 50 x 100, so the
        // lock itself has turned from 2:1 to 1:2.
        QTest::newRow("2:1 corner swaps to 1:2") << QSize(2, 1) << inclusive(0, 0, 99, 99) << QPoint(99, 99)
                                                 << QPoint(20, 0) << inclusive(0, 0, 49, 99) << QSize(1, 2);
        // The width grows from 160 to 192, and the height follows: 192 x 9 / 16 = 108.
        QTest::newRow("16:9 corner") << QSize(16000, 9000) << inclusive(0, 0, 159, 89) << QPoint(159, 89)
                                     << QPoint(32, 0) << inclusive(0, 0, 191, 107) << QSize(16000, 9000);
        // An edge drag grows the other direction evenly about the middle: 18 more rows, 9 above
        // and 9 below, turn 100..189 into 91..198.
        QTest::newRow("16:9 right edge") << QSize(16000, 9000) << inclusive(100, 100, 259, 189) << QPoint(259, 150)
                                         << QPoint(32, 0) << inclusive(100, 91, 291, 198) << QSize(16000, 9000);
        // The same drag would need 9 rows above row 0. The whole step is refused, so the width
        // does not grow either.
        QTest::newRow("16:9 right edge at the top") << QSize(16000, 9000) << inclusive(100, 0, 259, 89)
                                                    << QPoint(259, 50) << QPoint(32, 0) << inclusive(100, 0, 259, 89)
                                                    << QSize(16000, 9000);
    }
    void ratioLocks()
    {
        QFETCH(QSize, ratio);
        QFETCH(QRect, start);
        QFETCH(QPoint, grab);
        QFETCH(QPoint, move);
        QFETCH(QRect, result);
        QFETCH(QSize, ratioAfter);
        EditorCroppanel editor(QSize(1000, 1000));
        EditorPropertyCrop *panel = editor.open();
        EditorCropRubberBand *band = panel->rubberBand();
        for (double zoom : {0.5, 1.0, 2.0}) {
            setZoom(panel, zoom);
            // Set again in each round, because the drag may have swapped the ratio in the round
            // before.
            band->setRatio(ratio);
            band->setRect(start);
            // The move column is an offset from the grab point, not a position.
            drag(panel, grab, {grab + move});
            QCOMPARE(band->rect(), result);
            QCOMPARE(band->ratio(), ratioAfter);
        }
    }

    void arrowKeysMoveTheRectangle()
    {
        EditorCroppanel editor(QSize(1000, 800));
        EditorPropertyCrop *panel = editor.open();
        EditorCropRubberBand *band = panel->rubberBand();
        band->setRect(inclusive(10, 10, 19, 19));
        setZoom(panel, 1.0);
        // At zoom 1 a key press moves the rectangle by one photo pixel.
        QVERIFY(key(panel, Qt::Key_Right));
        QVERIFY(key(panel, Qt::Key_Down));
        QCOMPARE(band->rect(), inclusive(11, 11, 20, 20));
        QVERIFY(key(panel, Qt::Key_Left));
        QVERIFY(key(panel, Qt::Key_Up));
        QCOMPARE(band->rect(), inclusive(10, 10, 19, 19));
        setZoom(panel, 2.0);
        QVERIFY(key(panel, Qt::Key_Right)); // accepted though nothing moves
        QCOMPARE(band->rect(), inclusive(10, 10, 19, 19));
        setZoom(panel, 0.5);
        band->moveRect(1, 0);
        // A step counts in view pixels, so at zoom 0.5 one step is 1 / 0.5 = 2 photo pixels. At
        // zoom 2 it is half a pixel, which leaves the rectangle where it was.
        QCOMPARE(band->rect(), inclusive(12, 10, 21, 19));
        // A key the band has no use for stays unaccepted and remains free for others.
        QVERIFY(!key(panel, Qt::Key_A));
        // At the border the rectangle goes no further.
        setZoom(panel, 1.0);
        band->setRect(inclusive(990, 790, 999, 799));
        band->moveRect(1, 1);
        QCOMPARE(band->rect(), inclusive(990, 790, 999, 799));
        band->moveRect(-1000, -1000);
        // A move that is far too long stops at the corner and keeps the size of 10 x 10.
        QCOMPARE(band->rect(), inclusive(0, 0, 9, 9));
    }

    void perspectiveCorners()
    {
        EditorCroppanel editor(QSize(900, 600));
        EditorPropertyCrop *panel = editor.open();
        EditorCropRubberBand *band = panel->rubberBand();
        panel->perspectiveCheckBox()->click();
        QCOMPARE(band->mode(), EditorCropRubberBand::PerspectiveMode);
        // The corners run clockwise from the top left. On 900 x 600 the rows lie at one and two
        // thirds of the height, the upper corners at thirds of the width, and the lower ones 90
        // pixels further out.
        QCOMPARE(band->pointList(), (QList<QPoint>{{300, 200}, {600, 200}, {690, 400}, {210, 400}}));
        QVERIFY(band->quadValid);
        QVERIFY(panel->applyButton()->isEnabled());
        // The top-left corner dragged right of the top-right one crosses the quad.
        drag(panel, QPoint(300, 200), {QPoint(650, 200)});
        // An invalid quad is kept as dragged and not pulled back; it only blocks Apply.
        QVERIFY(!band->quadValid);
        QVERIFY(!panel->applyButton()->isEnabled());
        drag(panel, QPoint(650, 200), {QPoint(300, 200)});
        // Validity follows the present corners, so dragging back is enough to restore it.
        QVERIFY(band->quadValid);
        QVERIFY(panel->applyButton()->isEnabled());
        // Corners stop at the photo's far edges.
        drag(panel, QPoint(690, 400), {QPoint(1500, 1500)});
        // Corners are points on the border, not pixels, so the far limit is (900, 600) and not
        // (899, 599).
        QCOMPARE(band->pointList().at(2), QPoint(900, 600));
        drag(panel, QPoint(210, 400), {QPoint(-50, -50)});
        QCOMPARE(band->pointList().at(3), QPoint(0, 0));
        // Unchecked, it returns to the rectangle with the group shown.
        panel->perspectiveCheckBox()->click();
        QCOMPARE(band->mode(), EditorCropRubberBand::RectangleMode);
        QVERIFY(panel->circularGroup()->isVisibleTo(panel));
        // With circular chosen first, leaving perspective has to return to circular: the earlier
        // mode is remembered, not reset to rectangle.
        panel->circularCheckBox()->click();
        panel->perspectiveCheckBox()->click();
        QVERIFY(!panel->circularGroup()->isVisibleTo(panel));
        panel->perspectiveCheckBox()->click();
        QCOMPARE(band->mode(), EditorCropRubberBand::CircularMode);
    }

    void hoverCursors()
    {
        EditorCroppanel editor(QSize(1000, 800));
        EditorPropertyCrop *panel = editor.open();
        setZoom(panel, 1.0);
        EditorCropRubberBand *band = panel->rubberBand();
        band->setRect(inclusive(100, 100, 299, 199));
        // Two opposite corners, then the top-left one, a horizontal and a vertical edge, the body,
        // and a point outside.
        const struct
        {
            QPoint at;
            Qt::CursorShape shape;
        } cases[] = {
            {{299, 100}, Qt::SizeBDiagCursor}, {{100, 199}, Qt::SizeBDiagCursor}, {{100, 100}, Qt::SizeFDiagCursor},
            {{200, 100}, Qt::SizeVerCursor},   {{100, 150}, Qt::SizeHorCursor},   {{200, 150}, Qt::OpenHandCursor},
            {{500, 500}, Qt::CrossCursor},
        };
        for (const auto &c : cases) {
            // A hover changes the cursor but does not take the event.
            QVERIFY(!mouse(panel, QEvent::GraphicsSceneMouseMove, c.at, Qt::NoButton));
            QCOMPARE(cursorOf(panel), c.shape);
        }
        mouse(panel, QEvent::GraphicsSceneMousePress, QPointF(200, 150));
        QCOMPARE(cursorOf(panel), Qt::ClosedHandCursor);
        mouse(panel, QEvent::GraphicsSceneMouseMove, QPointF(210, 150));
        QCOMPARE(band->rect(), inclusive(110, 100, 309, 199));
        mouse(panel, QEvent::GraphicsSceneMouseRelease, QPointF(210, 150), Qt::NoButton);
        // The pointer is still over the rectangle after the release, yet the cross is shown; the
        // open hand belongs to a hover.
        QCOMPARE(cursorOf(panel), Qt::CrossCursor);
        // Over a cleared rectangle the cursor is left alone.
        band->reset();
        // A shape the band does not use in the cases above, so finding it again shows that the
        // hover set nothing.
        panel->setGraphicsViewCursor(QCursor(Qt::IBeamCursor));
        mouse(panel, QEvent::GraphicsSceneMouseMove, QPointF(200, 150), Qt::NoButton);
        QCOMPARE(cursorOf(panel), Qt::IBeamCursor);
    }

    void settings()
    {
        CoConfig::setValue(kConfigKey, QVariantMap{{"mode", "circular"}});
        EditorCroppanel editor(QSize(400, 300));
        EditorPropertyCrop *panel = editor.open();
        EditorCropRubberBand band(panel, nullptr);
        // The stored mode is not read back: the band starts as a rectangle although "circular" was
        // in the settings.
        QCOMPARE(band.mode(), EditorCropRubberBand::RectangleMode);
        QVERIFY(band.backgroundTransparent());
        // The chosen fill and the drawn one are separate. backgroundBrush() gives white at full
        // opacity, while drawBrush() has opacity 0 as long as transparency is on.
        QCOMPARE(band.backgroundBrush(), CoBrush(QColor(Qt::white), QString(), 255));
        QCOMPARE(band.drawBrush().opacity(), 0);

        // The current fill while transparent switches transparency off and saves.
        band.setBackgroundBrush(band.backgroundBrush());
        QVERIFY(!band.backgroundTransparent());
        QVariantMap stored = CoConfig::mapValue(kConfigKey);
        // The save replaces the planted "circular" with "rectangle".
        QCOMPARE(stored.value("mode").toString(), QStringLiteral("rectangle"));
        QCOMPARE(stored.value("backgroundTransparent").toBool(), false);
        // The same fill again does nothing (not even a save).
        CoConfig::setValue(kConfigKey, QVariantMap{{"marker", 1}});
        band.setBackgroundBrush(band.backgroundBrush());
        // A save would have replaced the whole map, so the marker's survival shows that none took
        // place.
        QCOMPARE(CoConfig::mapValue(kConfigKey).value("marker").toInt(), 1);
        const CoBrush red(QColor(255, 0, 0), QString(), 200);
        band.setBackgroundBrush(red);
        QCOMPARE(band.drawBrush(), red);
        band.setMode(EditorCropRubberBand::CircularMode);
        stored = CoConfig::mapValue(kConfigKey);
        // Circular is a state of this band alone; the stored mode still says rectangle.
        QCOMPARE(stored.value("mode").toString(), QStringLiteral("rectangle"));
        CoBrush restored;
        // The fill is stored as text, so it has to go through restore() before it can be compared.
        restored.restore(stored.value("backgroundBrush").toString());
        QCOMPARE(restored, red);
        band.setBackgroundTransparent();
        QVERIFY(band.backgroundTransparent());
        // Transparency hides the fill without losing it; the red is still there to switch back to.
        QCOMPARE(band.backgroundBrush(), red);
        QCOMPARE(band.drawBrush().opacity(), 0);

        // A new item reads the fill back.
        band.setBackgroundBrush(red);
        EditorCropRubberBand again(panel, nullptr);
        QCOMPARE(again.backgroundBrush(), red);
        // Setting the red fill just before turned transparency off again, and the new band reads
        // that as well.
        QVERIFY(!again.backgroundTransparent());
        QCOMPARE(again.mode(), EditorCropRubberBand::RectangleMode);
    }

    // ---------------------------------------------------------- panel

    void openingState()
    {
        EditorCroppanel editor(QSize(1000, 800));
        EditorPropertyCrop *panel = editor.open();
        QVERIFY(panel);
        QCOMPARE(panel->title(), QObject::tr("crop/title"));
        // Row 0 is the free crop without a ratio lock.
        QCOMPARE(panel->ratioListView()->currentIndex().row(), 0);
        QVERIFY(panel->rubberBand()->isEmpty());
        QVERIFY(!panel->applyButton()->isEnabled());
        QVERIFY(!panel->saveButton()->isEnabled());
        QVERIFY(!panel->copyButton()->isEnabled());
        QVERIFY(!panel->trimButton()->isEnabled()); // opaque everywhere
        QVERIFY(!panel->perspectiveCheckBox()->isChecked());
        QVERIFY(!panel->circularCheckBox()->isChecked());
        // Four fixed rows come before those of the ratio file. Among them are row 0 for a free
        // crop, row 1 for the custom dialog and row 2 for the photo's own size.
        QCOMPARE(panel->ratioModel()->rowCount(), 4 + FilterRows());
        QCOMPARE(panel->ratioModel()->item(2)->data(EditorPropertyCrop::RatioRole).toSize(), QSize(1000, 800));
        drag(panel, QPoint(100, 100), {QPoint(200, 200)});
        QVERIFY(panel->applyButton()->isEnabled());
        QVERIFY(panel->saveButton()->isEnabled());
        QVERIFY(panel->copyButton()->isEnabled());
    }

    void ratioRows()
    {
        EditorCroppanel editor(QSize(1000, 800));
        EditorPropertyCrop *panel = editor.open();
        EditorCropRubberBand *band = panel->rubberBand();
        drag(panel, QPoint(100, 100), {QPoint(200, 200)});
        const int wide = rowOf(panel, QSize(16000, 9000));
        // Beyond the fixed rows, so the ratio comes from the file; this also rules out the -1 of a
        // failed search.
        QVERIFY(wide > 3);
        clickRow(panel, wide);
        // Picking a ratio drops a rectangle drawn without it, so the next one is drawn under the
        // lock.
        QVERIFY(band->isEmpty());
        QCOMPARE(band->ratio(), QSize(16000, 9000));
        drag(panel, QPoint(100, 100), {QPoint(259, 150)});
        // The drag covers 160 x 51 pixels. The width counts, and the height becomes 160 x 9 / 16 =
        // 90.
        QCOMPARE(band->rect().size(), QSize(160, 90));
        clickRow(panel, 0);
        QVERIFY(band->isEmpty());
        // (-1, -1) stands for no lock, so the same drag below gives the plain 160 x 51.
        QCOMPARE(band->ratio(), QSize(-1, -1));
        drag(panel, QPoint(100, 100), {QPoint(259, 150)});
        QCOMPARE(band->rect().size(), QSize(160, 51));
    }

    void customDialog()
    {
        EditorCroppanel editor(QSize(1000, 800));
        EditorPropertyCrop *panel = editor.open();
        EditorCropRubberBand *band = panel->rubberBand();
        // Has to be set up before the click, which opens the dialog modally and does not return
        // until it is closed.
        whenModal<CropRatioDialog>([](CropRatioDialog *dialog) {
            dialog->widthSpinBox()->setValue(800);
            dialog->heightSpinBox()->setValue(600);
            dialog->xSpinBox()->setValue(10);
            dialog->ySpinBox()->setValue(20);
            dialog->onAccepted();
        });
        clickRow(panel, 1);
        // The last column is 10 + 800 - 1 = 809 and the last row 20 + 600 - 1 = 619.
        QCOMPARE(band->rect(), inclusive(10, 20, 809, 619));
        // A size from the dialog also becomes the lock, so later drags keep 800:600.
        QCOMPARE(band->ratio(), QSize(800, 600));
        QVERIFY(panel->applyButton()->isEnabled());
        // Cancelling keeps the rectangle.
        whenModal<CropRatioDialog>([](CropRatioDialog *dialog) { dialog->reject(); });
        clickRow(panel, 1);
        QCOMPARE(band->rect(), inclusive(10, 20, 809, 619));
        // A ratio clears the rectangle and locks the next one.
        whenModal<CropRatioDialog>([](CropRatioDialog *dialog) {
            // With the group checked, the two ratio fields count and the size fields do not, so no
            // rectangle is set.
            dialog->ratioGroupBox()->setChecked(true);
            dialog->ratioWidthSpinBox()->setValue(3);
            dialog->ratioHeightSpinBox()->setValue(1);
            dialog->onAccepted();
        });
        clickRow(panel, 1);
        QVERIFY(band->isEmpty());
        QCOMPARE(band->ratio(), QSize(3, 1));
    }

    void applyMovesObjects()
    {
        EditorCroppanel editor(QSize(1000, 800));
        EditorPropertyCrop *panel = editor.open();
        panel->rubberBand()->setRect(inclusive(100, 50, 299, 149));
        // Taken before the click, so the check below can ask for exactly one more state for the
        // crop and the shift together.
        const int states = editor.layers.objects->state;
        panel->applyButton()->click();
        // The result arrives after click() has returned, so the size is waited for before the
        // objects are checked.
        QVERIFY(LvTest::waitFor([&] { return editor.area()->imageSize() == QSize(200, 100); }));
        // Objects are placed from the photo's centre. It moves from (500, 400) to the crop's
        // centre at (100 + 100, 50 + 50) = (200, 100), so they shift by (300, 300) to stay on the
        // same content.
        QCOMPARE(editor.layers.objects->translations, QList<QPointF>{QPointF(300, 300)});
        QCOMPARE(editor.layers.objects->state, states + 1);
        QVERIFY(LvTest::waitFor([&] { return !panel->isActive(); }));
    }

    // Odd sizes: the object shift equals the content's own.
    void objectShiftOfOddCrop()
    {
        EditorCroppanel editor(QSize(1001, 801));
        EditorPropertyCrop *panel = editor.open();
        panel->rubberBand()->setRect(inclusive(100, 50, 298, 148));
        panel->applyButton()->click();
        QVERIFY(LvTest::waitFor([&] { return editor.area()->imageSize() == QSize(199, 99); }));
        // In whole numbers the old centre is (500, 400) and the crop's is (100 + 99, 50 + 49) =
        // (199, 99), which gives (301, 301).
        QCOMPARE(editor.layers.objects->translations, QList<QPointF>{QPointF(301, 301)});
    }

    void perspectiveAndTrimMoveNothing()
    {
        {
            EditorCroppanel editor(QSize(900, 600));
            EditorPropertyCrop *panel = editor.open();
            panel->perspectiveCheckBox()->click();
            panel->applyButton()->click();
            // The exact size of the straightened result is left open; a change is enough to know
            // that the crop was applied.
            QVERIFY(LvTest::waitFor([&] { return editor.area()->imageSize() != QSize(900, 600); }));
            QVERIFY(editor.layers.objects->translations.isEmpty());
        }
        {
            EditorCroppanel editor(QSize(10, 10));
            editor.window.open(bordered(QSize(300, 200), 10));
            EditorPropertyCrop *panel = editor.open();
            // The panel has to have taken over the second photo first. Before that, Trim would be
            // judged on the opaque 10 x 10 one.
            QVERIFY(LvTest::waitFor([&] { return panel->sourceImageSize() == QSize(300, 200); }));
            QVERIFY(panel->trimButton()->isEnabled());
            panel->trimButton()->click();
            // The transparent border of 10 pixels goes on every side: 300 - 20 = 280 and 200 - 20
            // = 180.
            QVERIFY(LvTest::waitFor([&] { return editor.area()->imageSize() == QSize(280, 180); }));
            QVERIFY(editor.layers.objects->translations.isEmpty());
        }
    }

    // A crop that produces nothing (the memory for it refused) keeps the photo, the
    // objects and the panel, and says so.
    void failedCrop()
    {
        EditorCroppanel editor(QSize(400, 300));
        EditorPropertyCrop *panel = editor.open();
        // A quad far beyond the photo gives no result, as a refused allocation does.
        panel->perspectiveCheckBox()->click();
        // Set directly, because corners dragged with the mouse stop at the photo's edge.
        panel->rubberBand()->setPointList({{0, 0}, {70000, 0}, {70000, 10}, {0, 10}});
        const int states = editor.layers.objects->state;
        panel->applyButton()->click();
        const QString failed = QObject::tr("crop/failed");
        // The toast may not exist until the first message, so the pointer is checked before its
        // text is read.
        QVERIFY(LvTest::waitFor([&] { return ::toast() && ::toast()->currentText() == failed; }));
        QCOMPARE(editor.area()->imageSize(), QSize(400, 300));
        QVERIFY(editor.layers.objects->translations.isEmpty());
        QCOMPARE(editor.layers.objects->state, states);
        // A successful crop closes the panel; a failed one leaves it open with the quad still
        // there.
        QVERIFY(panel->isActive());
        ::toast()->hide();
    }

    void saveAsAndCopy()
    {
        QTemporaryDir holder;
        const QString folder = LvTest::newTempDir(holder);
        EditorCroppanel editor(QSize(400, 300), QStringLiteral("beach.png"));
        EditorPropertyCrop *panel = editor.open();
        panel->rubberBand()->setRect(inclusive(10, 20, 59, 99));
        QString proposed;
        const QString target = folder + "/beach-crop.png";
        // Takes the place of the file dialog: it notes the proposed path and answers with the
        // target in the temporary folder.
        SaveUtils::setSaveDialogForTesting([&](const SaveUtils::SaveDialogRequest &request) {
            proposed = request.path;
            return target;
        });
        panel->saveButton()->click();
        // Removed right after the click, as the function refers to locals of this test.
        SaveUtils::setSaveDialogForTesting(nullptr);
        // The proposal is built from the photo's own name, with "-crop" before the extension.
        QCOMPARE(QFileInfo(proposed).fileName(), QStringLiteral("beach-crop.png"));
        QCOMPARE(QFileInfo(proposed).absolutePath(), QStringLiteral("/photos"));
        QVERIFY(LvTest::waitFor([&] { return QFileInfo::exists(target); }));
        QCOMPARE(QImage(target).size(), QSize(50, 80));
        // Saving writes a file and leaves the tab alone: the photo, the panel and the rectangle
        // are as before.
        QCOMPARE(editor.area()->imageSize(), QSize(400, 300));
        QVERIFY(panel->isActive());
        QCOMPARE(panel->rubberBand()->rect(), inclusive(10, 20, 59, 99));

        // A cancelled dialog writes nothing.
        SaveUtils::setSaveDialogForTesting([](const SaveUtils::SaveDialogRequest &) { return QString(); });
        // The file of the first save is removed, so its presence later could only come from a new
        // write.
        QFile::remove(target);
        panel->saveButton()->click();
        SaveUtils::setSaveDialogForTesting(nullptr);
        // Nothing signals that a save did not happen, so a possible late write is given time to
        // show.
        QTest::qWait(100);
        QVERIFY(!QFileInfo::exists(target));

        // Emptied first, so the wait below cannot be satisfied by an image that was already there.
        QGuiApplication::clipboard()->clear();
        panel->copyButton()->click();
        QVERIFY(LvTest::waitFor([] {
            const QMimeData *data = QGuiApplication::clipboard()->mimeData();
            return data && data->hasImage();
        }));
        const QMimeData *data = QGuiApplication::clipboard()->mimeData();
        QCOMPARE(qvariant_cast<QImage>(data->imageData()).size(), QSize(50, 80));
        // The copy carries the same name that save-as proposed, under a MIME type of its own.
        QCOMPARE(QString::fromUtf8(data->data(MimeUtils::FilenameMimeType)), QStringLiteral("beach-crop.png"));
        QVERIFY(panel->isActive());
    }

    void lastStateRestore()
    {
        EditorCroppanel editor(QSize(1000, 800));
        EditorPropertyCrop *panel = editor.open();
        const int wide = rowOf(panel, QSize(16000, 9000));
        clickRow(panel, wide);
        panel->rubberBand()->setRect(inclusive(100, 50, 299, 149));
        panel->applyButton()->click();
        // Both are waited for, because the panel has to be closed before it can be opened again on
        // the result.
        QVERIFY(LvTest::waitFor([&] { return editor.area()->imageSize() == QSize(200, 100) && !panel->isActive(); }));
        // The remembered rectangle reaches beyond the result.
        QCOMPARE(editor.open(), panel);
        // The remembered columns 100 to 299 do not fit a photo 200 wide, so nothing is restored.
        QVERIFY(panel->rubberBand()->isEmpty());
        editor.close();
        // Another photo of the first size restores it with its ratio and row.
        editor.window.open(picture(60, QSize(1000, 800)), QStringLiteral("other.png"));
        QVERIFY(LvTest::waitFor([&] { return editor.area()->imageSize() == QSize(1000, 800); }));
        editor.open();
        // The tab and the panel take over the new photo separately; the restored rectangle is read
        // after the panel has it.
        QVERIFY(LvTest::waitFor([&] { return panel->sourceImageSize() == QSize(1000, 800); }));
        QCOMPARE(panel->rubberBand()->rect(), inclusive(100, 50, 299, 149));
        QCOMPARE(panel->rubberBand()->ratio(), QSize(16000, 9000));
        // The ratio and its row come back together, so the list shows the lock that is in force.
        QCOMPARE(panel->ratioListView()->currentIndex().row(), wide);
        QVERIFY(panel->applyButton()->isEnabled());

        // A rectangle from (0, 0) is restored on its own result.
        panel->rubberBand()->setRect(inclusive(0, 0, 199, 99));
        panel->applyButton()->click();
        QVERIFY(LvTest::waitFor([&] { return editor.area()->imageSize() == QSize(200, 100) && !panel->isActive(); }));
        editor.open();
        // Columns 0 to 199 and rows 0 to 99 fill the 200 x 100 result exactly, which still counts
        // as inside.
        QCOMPARE(panel->rubberBand()->rect(), inclusive(0, 0, 199, 99));

        // A quad with a corner on the far corner is restored; one beyond is not.
        panel->perspectiveCheckBox()->click();
        panel->rubberBand()->setPointList({{0, 0}, {150, 0}, {200, 100}, {0, 100}});
        // Closing without applying is enough for the crop area to be remembered.
        editor.close();
        editor.open();
        QCOMPARE(panel->rubberBand()->mode(), EditorCropRubberBand::PerspectiveMode);
        QCOMPARE(panel->rubberBand()->pointList(), (QList<QPoint>{{0, 0}, {150, 0}, {200, 100}, {0, 100}}));
        QVERIFY(panel->perspectiveCheckBox()->isChecked());
        QVERIFY(!panel->circularGroup()->isVisibleTo(panel));
        // One pixel past the width of 200. A single corner outside discards the whole quad.
        panel->rubberBand()->setPointList({{0, 0}, {150, 0}, {201, 100}, {0, 100}});
        editor.close();
        editor.open();
        // With the quad refused, the panel falls back to the plain rectangle and does not keep an
        // empty perspective mode.
        QCOMPARE(panel->rubberBand()->mode(), EditorCropRubberBand::RectangleMode);
        QVERIFY(!panel->perspectiveCheckBox()->isChecked());
    }

private:
    static int FilterRows();
};

} // namespace

// The rows of the shipped ratio file.
int TstCropPanel::FilterRows()
{
    // Counted from the file in the source tree with the worker's own parser, so adding a ratio
    // there does not change the expectation in openingState.
    return FilterCropWorker::parseRatioText(LvTest::readFile(LvTest::sourceDir() + "/resources/res/data/cropratio.ini"))
        .size();
}

LV_TEST_CLASS(TstCropPanel)
#include "tst_croppanel.moc"
