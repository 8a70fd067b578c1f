// The shape page over real shape objects: remembered styles shared between filled
// and outlined shapes and kept across frames of one name, the reference shapes,
// the rows each kind shows, the parameter ids, figures added through the picker
// (placed, opaque, nothing for a cancel or a file without outline), and the
// object dialog's create mode drawing a shape in the style set on the page.
#include "LvTest.h"

#include "BlendModeComboBox.h"
#include "CoBrush.h"
#include "CoBrushButton.h"
#include "CoConfig.h"
#include "CoIconButton.h"
#include "CoImageListWidget.h"
#include "CoImageListWidget_p.h"
#include "CoResource.h"
#include "CoSlider.h"
#include "EditorObjectDialogRegistry.h"
#include "EditorObjectParamFrame.h"
#include "EditorObjectPropertyDialog.h"
#include "EditorObjectShapeItem.h"
#include "EditorObjectShapePropFrame.h"
#include "EditorObjectShapeVectorListPopup.h"
#include "LinePatternComboBox.h"
#include "ObjectLayerFixture.h"
#include "TestModal.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSpinBox>
#include <QUuid>

using ShapePage = EditorObjectShapePropFrame;
using ShapeParam = EditorObjectParamFrame::Parameter;

namespace
{

// A settings name no other test run has used.
QString freshShapeContext()
{
    // The Id128 form is 32 hexadecimal digits without braces or hyphens. With a new name for each
    // call, a style saved by an earlier run cannot be taken for a default.
    return QStringLiteral("ShapeTest") + QUuid::createUuid().toString(QUuid::Id128);
}

// A figure library under a resource root of its own, with one 200 x 100 figure, a
// fill-only figure and a file without usable outline.
class ShapeFrameLibrary
{
public:
    // The figures are written before the resource root is switched, and the root is set back in
    // the destructor. All three files have prefixes of the one category, so the picker can show
    // them together without a change of category.
    ShapeFrameLibrary()
    {
        mRoot = LvTest::newTempDir(mHolder);
        const QString folder = mRoot + QStringLiteral("/res/object/shapes");
        LvTest::writeFile(folder + "/category.ini", "[w]\ntitle = W\nprefix = wide, blot, broken\n");
        wide = folder + "/free/wide-1.svg";
        // The figure gives its size only through the view box. A picked figure is expected at that
        // size, 200 x 100, centred on its own origin.
        LvTest::writeFile(wide, "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 200 100\">"
                                "<rect x=\"0\" y=\"0\" width=\"200\" height=\"100\"/></svg>");
        // This figure counts as fill-only, so its page must keep the aspect box but show no choice
        // between the filled and the drawn form.
        fillOnly = folder + "/free/blot-1-f.svg";
        LvTest::writeFile(fillOnly, "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 50 50\">"
                                    "<circle cx=\"25\" cy=\"25\" r=\"25\"/></svg>");
        broken = folder + "/free/broken-1.svg";
        // The file is well-formed XML, but its path has curve commands without any coordinates.
        // Reading it succeeds while no outline comes out, which is a different case from a missing
        // file.
        LvTest::writeFile(broken, "<svg xmlns=\"http://www.w3.org/2000/svg\"><path d=\"Q Q Q\"/></svg>");
        CoResource::setResourcePath(mRoot);
    }
    ~ShapeFrameLibrary() { CoResource::setResourcePath(QString()); }
    QString wide;
    QString fillOnly;
    QString broken;

private:
    QTemporaryDir mHolder;
    QString mRoot;
};

// A distortion dialog entered for the life of the object; it is never run.
class ShapeDistortionDialog
{
public:
    ShapeDistortionDialog()
        : mPrevious(EditorObjectDialogRegistry::distortionDialog())
    {
        // The runner that was set before is saved in the initialiser list, ahead of this call, and
        // put back by the destructor. A test that leaves early through a failed check therefore
        // does not pass this one on to the next.
        EditorObjectDialogRegistry::setDistortionDialog(
            [](EditorObjectItem *, QWidget *, const std::function<void()> &, const std::function<void()> &,
                const std::function<void(double)> &) { return 0; });
    }
    ~ShapeDistortionDialog() { EditorObjectDialogRegistry::setDistortionDialog(mPrevious); }

private:
    EditorObjectDialogRegistry::DistortionRunner mPrevious;
};

void setShapeBrush(ShapePage &frame, const QColor &color)
{
    // Emitting the button's own signal takes the path of a colour chosen by the user, without
    // opening a colour dialog. The page must have an item set, since that is what the brush goes
    // to.
    CoBrush brush;
    brush.setColor(color);
    Q_EMIT frame.brushButton()->brushChanged(brush);
}

QColor shapeBrushColor(const EditorObjectShapeItem *item)
{
    return item->brush().color();
}

// Picks the figure of path in the picker that the frame opens next, by double
// click; an empty path cancels.
void pickShapeFigure(ShapePage *frame, const QString &path)
{
    // Has to be called before the function that opens the picker, because that one returns only
    // when the picker has closed. The first function hands over the picker once it is visible, the
    // second acts on it. Both capture by value, as they run after this helper has returned.
    whenShown(
        [frame]() -> QWidget * {
            EditorObjectShapeVectorListPopup *picker = frame->picker();
            return picker && picker->isVisible() ? picker : nullptr;
        },
        [path](QWidget *widget) {
            auto *picker = static_cast<EditorObjectShapeVectorListPopup *>(widget);
            if (!picker)
                return;
            // An empty path presses the cancel button, the way a user would leave without a
            // choice.
            if (path.isEmpty()) {
                QTest::mouseClick(picker->findChild<CoIconButton *>(QStringLiteral("cancelButton")), Qt::LeftButton);
                return;
            }
            auto *cells = picker->list()->listWidget();
            // Only the cells of the category on show are searched, which is enough for a library
            // with a single category.
            for (const auto &cell : cells->cells)
                if (cell.filePath == path) {
                    QTest::mouseDClick(cells, Qt::LeftButton, Qt::NoModifier, cell.hitRect.center());
                    return;
                }
            // Reached when no cell has the path. Closing the picker lets the waiting call return,
            // so the test fails on its result and does not hang.
            picker->reject();
        },
        5000);
}

} // namespace

class TstShapePropFrame : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(ObjectLayerTest::loadBundle()); }

    void coloursCarryOverBetweenKinds()
    {
        ShapePage frame{ QString() };
        // The ellipse's own settings first.
        frame.setItem(frame.refItem("ellipse"));
        // Thickness, opacity and pattern are set while the ellipse is the current item, so they
        // belong to the outlined shapes. They are the values that must survive the work on the
        // filled rectangle.
        frame.thicknessSpinBox()->setValue(33);
        frame.opacitySpinBox()->setValue(60);
        frame.patternComboBox()->setCurrentIndex(2);
        // The pattern is read back from the chosen row, so the test does not depend on which
        // pattern stands there.
        const QString pattern = frame.patternComboBox()->currentData().toString();

        frame.setItem(frame.refItem("rect-fill"));
        setShapeBrush(frame, QColor(200, 30, 40));
        CoBrush outline;
        outline.setColor(QColor(10, 200, 30));
        // The outline brush travels in its saved form, while the shadow colours are passed as they
        // are. Emitting the signal stands in for the user changing the parameter rows.
        Q_EMIT frame.paramFrame()->parameterChanged(ShapeParam::OutlineBrush, outline.save());
        Q_EMIT frame.paramFrame()->parameterChanged(ShapeParam::DropShadowColor, QColor(1, 2, 3));
        Q_EMIT frame.paramFrame()->parameterChanged(ShapeParam::OuterShadowColor, QColor(4, 5, 6));
        EditorGradient gradient;
        gradient.setEnabled(true);
        gradient.setDuoColor0(QColor(250, 250, 0));
        gradient.setDuoColor1(QColor(0, 0, 250));
        Q_EMIT frame.paramFrame()->parameterChanged(ShapeParam::FillGradient, QVariant::fromValue(gradient));
        // The counter-check for the opacity: 20 is set on the filled shape, and the ellipse still
        // has to report its own 60 below.
        frame.opacitySpinBox()->setValue(20);

        // The reference is asked for again after the changes. Brush, outline colour, both shadow
        // colours and the gradient colours must have come over from the rectangle, while 33, the
        // pattern and 60 are still the ellipse's own.
        EditorObjectShapeItem *ellipse = frame.refItem("ellipse");
        QCOMPARE(shapeBrushColor(ellipse), QColor(200, 30, 40));
        QCOMPARE(ellipse->outlineBrush().color(), QColor(10, 200, 30));
        QCOMPARE(ellipse->dropShadowColor(), QColor(1, 2, 3));
        QCOMPARE(ellipse->outerShadowColor(), QColor(4, 5, 6));
        QCOMPARE(ellipse->gradient().duoColor0(), QColor(250, 250, 0));
        QCOMPARE(ellipse->gradient().duoColor1(), QColor(0, 0, 250));
        QCOMPARE(ellipse->strokeWidth(), 33);
        QCOMPARE(ellipse->strokePattern(), pattern);
        QCOMPARE(ellipse->alpha(), 60);
    }

    void referenceShapesByType_data()
    {
        QTest::addColumn<QString>("asked");
        QTest::addColumn<QString>("type");
        QTest::newRow("upper case") << "RECT" << "rect";
        QTest::newRow("mixed case") << "Vector-Fill" << "vector-fill";
        QTest::newRow("unknown") << "nope" << "";
        QTest::newRow("empty") << "" << "";
    }
    void referenceShapesByType()
    {
        QFETCH(QString, asked);
        QFETCH(QString, type);
        ShapePage frame{ QString() };
        EditorObjectShapeItem *item = frame.refItem(asked);
        // Compares pointers: both spellings must lead to the very same reference object, not to
        // two equal ones. An unknown or empty type gives null, hence the check before the type is
        // read.
        QCOMPARE(item, type.isEmpty() ? nullptr : frame.refItem(type));
        if (item)
            QCOMPARE(item->shapeType(), type);
    }

    void stylesRememberedUnderTheName()
    {
        const QString context = freshShapeContext();
        // An untouched shape supplies the defaults. Comparing with it, and setting the width to
        // its own plus 7, keeps the test valid if the defaults change.
        const EditorObjectShapeItem plain(QStringLiteral("rect"));
        {
            ShapePage frame(context);
            EditorObjectShapeItem *rect = frame.refItem("rect");
            QCOMPARE(rect->strokeWidth(), plain.strokeWidth());
            QCOMPARE(shapeBrushColor(rect), shapeBrushColor(&plain));
            frame.setItem(rect);
            frame.thicknessSpinBox()->setValue(plain.strokeWidth() + 7);
            setShapeBrush(frame, QColor(0, 128, 255));
            // The block ends the first page after it has saved, so the second one, made under the
            // same name, can only know the style from the settings.
            frame.saveLastState();
        }
        ShapePage again(context);
        EditorObjectShapeItem *rect = again.refItem("rect");
        QCOMPARE(rect->strokeWidth(), plain.strokeWidth() + 7);
        QCOMPARE(shapeBrushColor(rect), QColor(0, 128, 255));
        // The colour reached the filled shapes too; their own settings did not.
        QCOMPARE(shapeBrushColor(again.refItem("ellipse-fill")), QColor(0, 128, 255));

        // An empty name reads and writes nothing.
        const QString unset = QStringLiteral("unset");
        {
            // Within one page the style is remembered even without a name: the reference shows
            // plus 9. What must not happen is that it reaches the settings or the next nameless
            // page.
            ShapePage nameless{ QString() };
            nameless.setItem(nameless.refItem("rect"));
            nameless.thicknessSpinBox()->setValue(plain.strokeWidth() + 9);
            QCOMPARE(nameless.refItem("rect")->strokeWidth(), plain.strokeWidth() + 9);
        }
        // The fallback comes back only when nothing is stored under the key, so getting it shows
        // that no entry was written.
        QCOMPARE(CoConfig::stringValue(ShapePage::fillKey(QString()), unset), unset);
        QCOMPARE(CoConfig::stringValue(ShapePage::strokeKey(QString()), unset), unset);
        ShapePage nameless{ QString() };
        QCOMPARE(nameless.refItem("rect")->strokeWidth(), plain.strokeWidth());
    }

    void rowsFollowTheKind_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("figure"); // "", "outline" or "fill only"
        QTest::addColumn<bool>("angle");
        QTest::addColumn<bool>("round");
        QTest::addColumn<bool>("aspect");
        QTest::addColumn<bool>("segments");
        QTest::addColumn<bool>("arrowHead");
        QTest::addColumn<bool>("thickness");
        QTest::addColumn<bool>("styleRow");
        QTest::addColumn<bool>("transform");
        // A line and an arrow have ends in place of an angle and cannot be distorted, so those
        // columns are false and the segment row appears. The arrow alone adds the arrow heads.
        QTest::newRow("line") << "line" << "" << false << false << false << true << false << true << false << false;
        QTest::newRow("arrow") << "arrow" << "" << false << false << false << true << true << true << false << false;
        QTest::newRow("rect") << "rect" << "" << true << false << false << false << false << true << false << true;
        QTest::newRow("filled rounded") << "roundedrect-fill" << "" << true << true << false << false << false
                                        << false << false << true;
        // The outlined figure is the only row with the style choice, as it alone has both a filled
        // and a drawn form. A thickness belongs to the drawn forms, so neither filled row has one.
        QTest::newRow("outlined figure") << "vector" << "outline" << true << false << true << false << false << true
                                         << true << true;
        QTest::newRow("fill-only figure") << "vector-fill" << "fill only" << true << false << true << false << false
                                          << false << false << true;
    }
    void rowsFollowTheKind()
    {
        QFETCH(QString, type);
        QFETCH(QString, figure);
        QFETCH(bool, angle);
        QFETCH(bool, round);
        QFETCH(bool, aspect);
        QFETCH(bool, segments);
        QFETCH(bool, arrowHead);
        QFETCH(bool, thickness);
        QFETCH(bool, styleRow);
        QFETCH(bool, transform);
        ShapeFrameLibrary library;
        // The transform group needs a distortion dialog to show.
        ShapeDistortionDialog distortion;
        ShapePage frame{ QString() };
        EditorObjectShapeItem item(type);
        item.setArrowType(QStringLiteral("angle60"));
        if (figure == "outline")
            item.setShapeVectorFile(library.wide);
        else if (!figure.isEmpty())
            item.setShapeVectorFile(library.fillOnly);
        // Shown after another kind, so that every row has to change.
        frame.setItem(frame.refItem(type == "line" ? "rect-fill" : "line"));
        frame.setItem(&item);
        QCOMPARE(frame.item(), &item);
        // The page itself is not shown in this test, so isVisible would be false for all the rows.
        // isHidden tells whether a row was hidden on its own account.
        QCOMPARE(!frame.angleSlider()->isHidden(), angle);
        QCOMPARE(!frame.angleSpinBox()->isHidden(), angle);
        QCOMPARE(!frame.roundSlider()->isHidden(), round);
        QCOMPARE(!frame.aspectCheckBox()->isHidden(), aspect);
        QCOMPARE(!frame.segmentComboBox()->isHidden(), segments);
        QCOMPARE(!frame.arrowComboBox()->isHidden(), arrowHead);
        QCOMPARE(!frame.thicknessSlider()->isHidden(), thickness);
        QCOMPARE(!frame.typeFrame()->isHidden(), thickness);
        QCOMPARE(!frame.styleComboBox()->isHidden(), styleRow);
        QCOMPARE(!frame.styleLabel()->isHidden(), styleRow);
        QCOMPARE(!frame.paramFrame()->group(EditorObjectParamFrame::TransformGroup)->isHidden(), transform);
        // The arrow type was set on the item beforehand, so the box has to take it over from the
        // item and not show its own first entry.
        if (arrowHead)
            QCOMPARE(frame.arrowComboBox()->currentData().toString(), QStringLiteral("angle60"));
        if (styleRow)
            QCOMPARE(frame.styleComboBox()->currentIndex(), 1);
    }

    void figureFormSwitches()
    {
        ShapeFrameLibrary library;
        ShapePage frame{ QString() };
        EditorObjectShapeItem item(QStringLiteral("vector"));
        item.setShapeVectorFile(library.wide);
        frame.setItem(&item);
        // Row 0 is the filled form and row 1 the drawn one. The item stays the same object and
        // changes its type, and the thickness row has to follow at once in both directions.
        frame.styleComboBox()->setCurrentIndex(0);
        QCOMPARE(item.shapeType(), QStringLiteral("vector-fill"));
        QVERIFY(frame.thicknessSlider()->isHidden());
        frame.styleComboBox()->setCurrentIndex(1);
        QCOMPARE(item.shapeType(), QStringLiteral("vector"));
        QVERIFY(!frame.thicknessSlider()->isHidden());
    }

    void blendModeAloneKeepsTheStyle()
    {
        ShapePage frame{ QString() };
        EditorObjectShapeItem item(QStringLiteral("rect-fill"));
        frame.setItem(&item);
        const QVariantMap before = frame.fillStyle();
        // The row is looked up by its mode, so the test does not rely on the order of the list.
        // The loop stops at the first match, and -1 means there was none.
        int row = -1;
        for (int i = 0; i < frame.compositionComboBox()->count() && row < 0; ++i)
            if (CompositionModeComboBox::indexToCompositionMode(i) == QPainter::CompositionMode_Multiply)
                row = i;
        QVERIFY(row >= 0);
        frame.compositionComboBox()->setCurrentIndex(row);
        QCOMPARE(item.compositionMode(), CompositionModeComboBox::indexToCompositionMode(row));
        QCOMPARE(frame.fillStyle(), before);
        // The opacity does enter the remembered style. Changing it shows that the comparison above
        // would have noticed a difference.
        frame.opacitySpinBox()->setValue(50);
        QVERIFY(frame.fillStyle() != before);
    }

    void parameterIds_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("changes");
        QTest::newRow("outline") << int(ShapeParam::OutlineEnabled) << QVariant(true) << true;
        QTest::newRow("outline width") << int(ShapeParam::OutlineWidth) << QVariant(77) << true;
        QTest::newRow("drop shadow") << int(ShapeParam::DropShadowEnabled) << QVariant(true) << true;
        QTest::newRow("outer glow") << int(ShapeParam::OuterShadowEnabled) << QVariant(true) << true;
        QTest::newRow("drop shadow angle") << int(ShapeParam::DropShadowAngle) << QVariant(100) << true;
        // An id the page knows can still leave the object as it is, and so must a number that
        // stands for no parameter.
        QTest::newRow("outline only") << int(ShapeParam::OutlineOnly) << QVariant(true) << false;
        QTest::newRow("unknown id") << 15 << QVariant(3) << false;
    }
    // Every id refreshes the remembered style from the object; only known ids
    // change the object.
    void parameterIds()
    {
        QFETCH(int, id);
        QFETCH(QVariant, value);
        QFETCH(bool, changes);
        ShapePage frame{ QString() };
        EditorObjectShapeItem item(QStringLiteral("rect"));
        frame.setItem(&item);
        // Set directly on the item, so the page does not hear of it and its remembered style is
        // out of date. Only the signal below can bring the 71 over. The state is taken after this
        // line, so the width does not count as a change.
        item.setStrokeWidth(71);
        const QVariantMap before = item.state(EditorObjectItem::StateType::Full);
        Q_EMIT frame.paramFrame()->parameterChanged(id, value);
        QCOMPARE(item.state(EditorObjectItem::StateType::Full) != before, changes);
        QCOMPARE(frame.strokeStyle().value("strokeWidth").toInt(), 71);
    }

    void pickedFiguresArePlaced_data()
    {
        QTest::addColumn<QString>("pick"); // "wide", "broken" or "" (cancel)
        QTest::addColumn<bool>("added");
        QTest::newRow("a 200 x 100 figure") << "wide" << true;
        QTest::newRow("a file without outline") << "broken" << false;
        QTest::newRow("cancelled") << "" << false;
    }
    void pickedFiguresArePlaced()
    {
        QFETCH(QString, pick);
        QFETCH(bool, added);
        ShapeFrameLibrary library;
        ObjectLayerTest::Layer scene(QRectF(0, 0, 1000, 1000));
        scene.view.resize(800, 800);
        // The visible area follows the size at the next zoom change.
        scene.view.setZoom(0.5);
        scene.view.setZoom(1);
        const QRectF visible = scene.view.visualRect();
        QCOMPARE(visible.size(), QSizeF(800, 800));

        QWidget window;
        // The window is the parent and deletes the page, so there is no delete here. The picker's
        // helper keeps only a plain pointer to it.
        ShapePage *frame = new ShapePage(QString(), &window);
        // A remembered opacity does not reach a picked figure.
        EditorObjectShapeItem *filled = frame->refItem("vector-fill");
        frame->setItem(filled);
        frame->opacitySpinBox()->setValue(40);
        // The style stores the opacity as a fraction, 0.4 for 40, while alpha() below speaks in
        // percent. The check proves that an opacity was there to be carried over.
        QCOMPARE(frame->fillStyle().value("opacity").toDouble(), 0.4);

        const QString path = pick == "wide" ? library.wide : pick == "broken" ? library.broken : QString();
        // Prepared before the next call, which does not return until the picker is closed.
        pickShapeFigure(frame, path);
        EditorObjectShapeItem *item = frame->createNewShapeVectorItem(scene.layer, &window, Qt::AlignBottom, Qt::AlignTop);
        // A cancel and a figure without outline both give null and must leave the layer empty,
        // with no half-made object behind.
        QCOMPARE(item != nullptr, added);
        QCOMPARE(scene.layer->activeItemList(false).size(), added ? 1 : 0);
        if (item) {
            QCOMPARE(item->shapeType(), QStringLiteral("vector-fill"));
            QCOMPARE(item->alpha(), 100);
            // The object sits in the middle of the visible part, and its box lies evenly around
            // its own origin: 200 x 100 becomes (-100, -50, 200, 100). It fits into the view, so
            // it keeps the figure's size.
            QCOMPARE(item->pos(), visible.center());
            QCOMPARE(item->rect(), QRectF(-100, -50, 200, 100));
        }
    }

    void basicShapeFromThePicker()
    {
        ShapeFrameLibrary library;
        ObjectLayerTest::Layer scene;
        QWidget window;
        ShapePage *frame = new ShapePage(QString(), &window);
        // Has to come before the picker is opened, as the row of basic shapes is there only when
        // the picker is made with it.
        frame->setBasicShapeEnabled(true);
        whenShown(
            [frame]() -> QWidget * {
                EditorObjectShapeVectorListPopup *picker = frame->picker();
                return picker && picker->isVisible() ? picker : nullptr;
            },
            [](QWidget *widget) {
                auto *picker = static_cast<EditorObjectShapeVectorListPopup *>(widget);
                // The fixture's resource root has no theme images: the button has no
                // size to click into.
                if (picker)
                    picker->basicShapeButton(QStringLiteral("ellipse"))->click();
            },
            5000);
        EditorObjectShapeItem *item = frame->createNewShapeVectorItem(scene.layer, &window, Qt::AlignBottom, Qt::AlignTop);
        QVERIFY(item);
        QCOMPARE(item->shapeType(), QStringLiteral("ellipse"));
        const QRectF visible = scene.layer->graphicsView()->visualRect();
        // A basic shape has no size of its own and takes a quarter of the visible part each way,
        // cut to whole units: a width of 810 would give 202.5 and so 202.
        QCOMPARE(item->rect().size(), QSizeF(std::trunc(visible.width() / 4), std::trunc(visible.height() / 4)));
    }

    void dialogCreateMode_data()
    {
        QTest::addColumn<QString>("createType");
        QTest::addColumn<bool>("shown");
        QTest::newRow("rectangle") << "shape:rect" << true;
        QTest::newRow("unknown shape") << "shape:nope" << false;
    }
    void dialogCreateMode()
    {
        QFETCH(QString, createType);
        QFETCH(bool, shown);
        ObjectLayerTest::Layer scene;
        EditorObjectPropertyDialog dialog(scene.layer, QString());
        // A stale reference first: an unknown shape must clear it.
        EditorObjectShapeItem stale(QStringLiteral("rect"));
        // With this reference left in place, the drag further down would draw a rectangle even for
        // the unknown shape. The empty layer after it shows that the reference was cleared.
        scene.layer->setRefItem(QStringLiteral("shape"), &stale);
        scene.layer->setTouchMode(0);
        dialog.setCreateType(createType);
        // The type has to be set first, since refresh works from it and reports whether there is
        // something to show. The part before the colon names the kind of object, the part after it
        // the shape.
        QCOMPARE(dialog.refresh(), shown);
        ShapePage *page = dialog.shapePropFrame();
        QVERIFY(page);
        if (!shown) {
            QVERIFY(!dialog.isVisible());
            // Nothing is drawn from a press now.
            ObjectLayerTest::sendMouse(scene.layer, QEvent::GraphicsSceneMousePress, QPointF(50, 50), Qt::LeftButton);
            ObjectLayerTest::sendMouse(scene.layer, QEvent::GraphicsSceneMouseRelease, QPointF(150, 120), Qt::NoButton);
            QVERIFY(scene.layer->activeItemList(false).isEmpty());
            return;
        }
        EditorObjectShapeItem *reference = page->refItem("rect");
        // The page edits the reference shape itself and not a copy, so a change on the page is at
        // once a change to what the next drawing is made from.
        QCOMPARE(page->item(), reference);
        QVERIFY(!page->isHidden());
        QCOMPARE(dialog.title(), reference->itemName());

        // The colour set on the page is the colour of the next drawn rectangle.
        setShapeBrush(*page, QColor(20, 180, 90));
        // A full drag: press and move with the button held, then a release with no button left
        // down. The object counts as drawn after the release, and exactly one must be there.
        ObjectLayerTest::sendMouse(scene.layer, QEvent::GraphicsSceneMousePress, QPointF(50, 50), Qt::LeftButton);
        ObjectLayerTest::sendMouse(scene.layer, QEvent::GraphicsSceneMouseMove, QPointF(100, 90), Qt::LeftButton);
        ObjectLayerTest::sendMouse(scene.layer, QEvent::GraphicsSceneMouseRelease, QPointF(150, 120), Qt::NoButton);
        const QList<EditorObjectItem *> drawn = scene.layer->activeItemList(false);
        QCOMPARE(drawn.size(), 1);
        auto *shape = qobject_cast<EditorObjectShapeItem *>(drawn.first());
        QVERIFY(shape);
        QCOMPARE(shape->shapeType(), QStringLiteral("rect"));
        QCOMPARE(shapeBrushColor(shape), QColor(20, 180, 90));
    }
};

LV_TEST_CLASS(TstShapePropFrame)
#include "tst_shapepropframe.moc"
