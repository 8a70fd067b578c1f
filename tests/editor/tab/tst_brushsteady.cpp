// The brush mode holds still while a user goes through it, in the program's style:
// the photo's name stays in the bar when the mode is entered, the photo keeps its
// place beside the docked dialog from the brush list to every brush's page and
// back, and the paint bucket's colour loupe goes when the pick is made and when
// the pointer leaves the canvas.
#include "BrushEditor.h"

#include "CoColorPicker.h"
#include "CoConfig.h"
#include "CoIconButton.h"
#include "CoResource.h"
#include "EditorBasicMode.h"
#include "EditorBottomFrame.h"
#include "EditorBrush.h"
#include "EditorBrushFactory.h"
#include "EditorImageItem.h"
#include "EditorTopFrame.h"
#include "LvTest.h"
#include "WidgetGallery.h"

#include <QLabel>

namespace brushsteady {

constexpr int kPaintBucketType = 4;

// The real basic and brush modes in an editor tab of the program's style, a photo
// open under a name.
struct SteadyEditor
{
    explicit SteadyEditor(const QSize &size)
    {
        EditorBasicMode::registerModule();
        EditorBrushMode::registerModule();
        window = std::make_unique<EditorTest::Window>(size);
        styled = Gallery::applyStyle(&window->window);
        QCoreApplication::processEvents();
        window->open(EditorTest::picture(120, QSize(1200, 800)), QStringLiteral("harbour.jpg"));
        QCoreApplication::processEvents();
    }
    ~SteadyEditor()
    {
        window.reset();
        EditorLayerRegistry::setBrushLayerFactory(nullptr);
        for (int slot : {EditorTopFrame::BasicMode, EditorTopFrame::BrushMode})
            EditorTopFrame::setModeFactory(slot, nullptr);
    }

    EditorArea *area() const { return window->area(); }
    QWindow *handle() const { return window->window.windowHandle(); }
    EditorBasicMode *basic() const
    {
        return qobject_cast<EditorBasicMode *>(area()->topFrame()->modeFrame(EditorTopFrame::BasicMode));
    }
    EditorBrushMode *brushes() const
    {
        return qobject_cast<EditorBrushMode *>(area()->topFrame()->modeFrame(EditorTopFrame::BrushMode));
    }
    EditorBrushControlItem *layer() const { return static_cast<EditorBrushControlItem *>(area()->brushControlItem()); }
    // Where the photo's left edge lies in the window, once the strip and the view
    // have followed the last click.
    int photoLeft() const
    {
        QTest::qWait(300);
        GraphicsView *view = area()->graphicsView();
        const QPoint edge = view->mapFromScene(area()->imageItem()->imageRect().topLeft());
        return view->viewport()->mapTo(&window->window, edge).x();
    }
    // A point of the window over the photo's pixel.
    QPoint overPhoto(const QPoint &pixel) const
    {
        GraphicsView *view = area()->graphicsView();
        const QPoint at = view->mapFromScene(area()->imageItem()->imageRect().topLeft() + QPointF(pixel));
        return view->viewport()->mapTo(&window->window, at);
    }
    QPoint inWindow(QWidget *widget) const { return widget->mapTo(&window->window, widget->rect().center()); }

    std::unique_ptr<EditorTest::Window> window;
    bool styled = false;
};

} // namespace brushsteady

using namespace brushsteady;

class TstBrushSteady : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(EditorTest::loadTexts());
        QVERIFY(CoResource::setTheme(QStringLiteral("darkgray")));
        CoIconButton::setThemeDefPath(CoResource::themePath(QStringLiteral("theme.define")));
    }
    void init() { CoConfig::deleteCategory(QStringLiteral("Editor")); }

    void theNameAndThePhotoStayPut_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::newRow("1600x1000") << QSize(1600, 1000);
        QTest::newRow("1100x700") << QSize(1100, 700);
    }
    void theNameAndThePhotoStayPut()
    {
        QFETCH(QSize, window);
        SteadyEditor e(window);
        QVERIFY(e.styled && e.basic() && e.brushes());
        QLabel *name = e.basic()->nameLabel();
        QVERIFY(name->isVisible());
        QCOMPARE(name->text(), QStringLiteral("harbour.jpg"));

        QTest::mouseClick(e.brushes()->modeButton(), Qt::LeftButton);
        EditorBrushPropertyDialog *dialog = e.brushes()->existingPropertyDialog();
        QVERIFY(dialog && dialog->isVisible());
        QVERIFY(dialog->listFrame()->isVisible());
        QVERIFY(name->isVisible());
        QCOMPARE(name->text(), QStringLiteral("harbour.jpg"));

        const int left = e.photoLeft();
        const QList<EditorBrush *> brushes = e.layer()->brushEngine()->factory()->brushList();
        QVERIFY(brushes.size() > 1);
        QStringList moved;
        for (EditorBrush *brush : brushes) {
            QTest::mouseClick(dialog->brushButton(brush->type()), Qt::LeftButton);
            QVERIFY(dialog->brushFrame()->isVisible());
            const int onPage = e.photoLeft();
            QTest::mouseClick(dialog->backButton(), Qt::LeftButton);
            QVERIFY(dialog->listFrame()->isVisible());
            const int back = e.photoLeft();
            if (onPage != left || back != left)
                moved << QStringLiteral("%1: %2, back %3").arg(brush->name()).arg(onPage).arg(back);
        }
        QVERIFY2(moved.isEmpty(), qPrintable(QStringLiteral("from %1: ").arg(left) + moved.join(QStringLiteral("; "))));
        QVERIFY(name->isVisible());
        QCOMPARE(name->text(), QStringLiteral("harbour.jpg"));

        // Back in the basic mode the name is where it was.
        QTest::mouseClick(e.brushes()->modeButton(), Qt::LeftButton);
        QCOMPARE(e.area()->topFrame()->currentMode(), int(EditorTopFrame::BasicMode));
        QVERIFY(name->isVisible());
        QCOMPARE(name->text(), QStringLiteral("harbour.jpg"));
    }

    void theBucketsLoupeGoesAfterThePickAndOffTheCanvas()
    {
        SteadyEditor e(QSize(1400, 900));
        QVERIFY(e.styled && e.brushes());
        QTest::mouseClick(e.brushes()->modeButton(), Qt::LeftButton);
        EditorBrushPropertyDialog *dialog = e.brushes()->existingPropertyDialog();
        QVERIFY(dialog && dialog->brushButton(kPaintBucketType));
        QTest::mouseClick(dialog->brushButton(kPaintBucketType), Qt::LeftButton);
        QCOMPARE(e.layer()->brushMode(), int(EditorBrush::PickMode));
        CoColorMagnifier *loupe = e.layer()->magnifier();
        QVERIFY(loupe);

        // Over the photo the loupe shows the colour under the pointer.
        QTest::mouseMove(e.handle(), e.overPhoto(QPoint(300, 200)));
        QTest::mouseMove(e.handle(), e.overPhoto(QPoint(310, 205)));
        QVERIFY(LvTest::waitFor([&] { return loupe->isVisible(); }));
        // The click picks: the loupe goes and the fill is made.
        QTest::mouseClick(e.handle(), Qt::LeftButton, Qt::NoModifier, e.overPhoto(QPoint(310, 205)));
        QVERIFY(!loupe->isVisible());
        QVERIFY(LvTest::waitFor([&] { return e.layer()->brushEngine()->isModified(); }, 10000));
        QTest::qWait(100);
        QVERIFY(!loupe->isVisible());

        // It comes back when the pointer moves on over the photo, and goes when the
        // pointer leaves the canvas for the bar below it.
        QTest::mouseMove(e.handle(), e.overPhoto(QPoint(400, 300)));
        QVERIFY(LvTest::waitFor([&] { return loupe->isVisible(); }));
        QTest::mouseMove(e.handle(), e.inWindow(e.area()->bottomFrame()));
        QVERIFY(LvTest::waitFor([&] { return !loupe->isVisible(); }));
        QTest::qWait(100);
        QVERIFY(!loupe->isVisible());
    }
};

LV_TEST_CLASS(TstBrushSteady)
#include "tst_brushsteady.moc"
