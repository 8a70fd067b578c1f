// The smart-object page over descriptions of its own: generated controls kept for
// a second object of the same description, reversed sliders and colour buttons
// read and written back, objects made from the list (nothing chosen, placement,
// the remembered style by category) and the style groups' changes applied to the
// object.
#include "LvTest.h"

#include "CoColorButton.h"
#include "CoConfig.h"
#include "CoImageListWidget.h"
#include "CoImageListWidget_p.h"
#include "CoSlider.h"
#include "CoSliderBox.h"
#include "EditorObjectParamFrame.h"
#include "EditorObjectSmartItem.h"
#include "EditorObjectSmartListPopup.h"
#include "EditorObjectSmartPropFrame.h"
#include "IMGHolder.h"
#include "JsonConverter.h"
#include "LensflareEngine.h"
#include "ObjectLayerFixture.h"
#include "SmartContentFixture.h"

#include <QCheckBox>
#include <QSpinBox>
#include <QTimer>

#include <memory>

using SmartPage = EditorObjectSmartPropFrame;

namespace
{

// The reversed slider displays 100 minus the stored value, so the default of 20 appears as 80. The
// constant has a value but no widget.
const char kSmartPageDescription[] = R"({"name": "singlepoly", "controls": [
  {"control": "sliderbox", "name": "softness", "range": "0,100", "reverse": true, "default": 20},
  {"control": "checkbox", "name": "outline", "default": false},
  {"control": "color", "name": "color", "default": "10,20,30"},
  {"control": "constant", "name": "obj", "default": "mesh.obj"}]})";

const char kSmartPageOther[] = R"({"name": "rainbowring", "controls": [
  {"control": "sliderbox", "name": "width", "range": "1,50", "default": 10}]})";

// A view whose visible area is exactly its size, over a layer with a picture.
struct SmartPageScene {
    // Ends at zoom 1, so one view pixel is one scene unit and an 800 x 600 view shows 800 x 600 of
    // the scene. The scene rectangle is far larger than the views used here, which leaves the
    // visible area to be set by the view's size.
    explicit SmartPageScene(const QSize &viewSize)
    {
        view.resize(viewSize);
        view.graphicsScene()->setSceneRect(QRectF(-4000, -3000, 8000, 6000));
        view.setZoomRange(0.01, 32);
        view.setZoom(0.5);
        view.setZoom(1);
        layer = new EditorObjectControlItem(&view, nullptr);
        view.graphicsScene()->addItem(layer);
        layer->setImageRect(QRectF(-2000, -1500, 4000, 3000));
        layer->enter();
        holder.setImage(QImage(40, 30, QImage::Format_ARGB32_Premultiplied));
        layer->setBaseImageHolder(&holder);
    }
    // Declared before the view so that it is destroyed after it: the layer in the view's scene has
    // been given this member's address.
    IMG::Holder holder;
    GraphicsView view;
    EditorObjectControlItem *layer;
};

// Finds a generated control by its description name. Returns null both when no control has that
// name and when its widget is not a T, so a caller that isn't sure of the type should check the
// result.
template <typename T> T *smartPageWidget(const SmartPage &page, const QString &name)
{
    for (const QVariant &entry : page.controls()) {
        const QVariantMap control = entry.toMap();
        if (control.value("name").toString() == name)
            return qobject_cast<T *>(LensflareEngine::controlWidget(control));
    }
    return nullptr;
}

} // namespace

class TestSmartFrame : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<SmartContentFixture> mContent;
    QString mPath;
    QString mOther;

    // The path is inserted last and so wins over a "path" in values. Other entries override the
    // description's defaults as the item loads them.
    std::unique_ptr<EditorObjectSmartItem> newItem(const QString &path, const QVariantMap &values = {})
    {
        auto item = std::make_unique<EditorObjectSmartItem>(nullptr);
        item->setRect(QRectF(-50, -50, 100, 100));
        QVariantMap parameters = values;
        parameters.insert("path", path);
        item->load(parameters);
        return item;
    }

    // Runs createNewItem while a timer plays the user at the list: a double click
    // on the thumbnail whose path ends with pick, or Escape for an empty pick.
    EditorObjectItem *pickFromList(SmartPage &page, SmartPageScene &scene, const QString &pick)
    {
        QWidget anchor;
        anchor.show();
        // The timer keeps firing until createNewItem returns, so this limits the simulated user to
        // one action.
        bool played = false;
        QTimer timer;
        timer.setInterval(20);
        // The popup comes into being inside createNewItem, which returns only once the list is
        // closed, so the input has to come from a timer running in the meantime. The lambda
        // captures locals by reference; that holds because the timer is a local as well and dies
        // with them.
        connect(&timer, &QTimer::timeout, [&] {
            EditorObjectSmartListPopup *popup = page.listPopup();
            if (played || !popup || !popup->isVisible())
                return;
            played = true;
            if (pick.isEmpty()) {
                QTest::keyClick(popup, Qt::Key_Escape);
                return;
            }
            auto *cells = popup->list()->listWidget();
            // Cells are matched by the end of their thumbnail's file name, for example
            // "poly-t.png", since the content folder differs from run to run.
            for (const auto &cell : cells->cells)
                if (cell.filePath.endsWith(pick)) {
                    QTest::mouseDClick(cells, Qt::LeftButton, Qt::NoModifier, cell.hitRect.center());
                    return;
                }
            // With no matching cell the list is closed all the same. The caller then gets null and
            // fails its check, instead of waiting in createNewItem for ever.
            QTest::keyClick(popup, Qt::Key_Escape);
        });
        timer.start();
        EditorObjectItem *made = page.createNewItem(scene.layer, &anchor, Qt::AlignBottom, Qt::AlignTop);
        return made;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(ObjectLayerTest::loadBundle()); }

    void init()
    {
        mContent = std::make_unique<SmartContentFixture>();
        mContent->write("category.ini", "[shapes]\ntitle = Shapes\nprefix = poly, ring\n");
        mPath = mContent->write("free/poly.len", kSmartPageDescription);
        mOther = mContent->write("free/ring.len", kSmartPageOther);
        // A thumbnail belongs to the description with the same base name: poly-t.png stands for
        // poly.len, so picking the picture must yield an object with that path.
        mContent->writeImage("free/poly-t.png", Qt::yellow);
        mContent->writeImage("free/ring-t.png", Qt::blue);
    }

    void cleanup() { mContent.reset(); }

    // The widgets are compared by address: the same description must reuse the very same ones and
    // only refill them, while another description replaces them.
    void sameDescriptionKeepsTheControls()
    {
        SmartPage page { QString() };
        auto first = newItem(mPath, { { "softness", 40.0 } });
        auto second = newItem(mPath, { { "softness", 65.0 } });
        auto other = newItem(mOther);
        page.setItem(first.get());
        const QVector<QWidget *> widgets = page.controlWidgets();
        QCOMPARE(widgets.size(), 4); // slider box, colour label and button, check box
        page.setItem(second.get());
        QCOMPARE(page.controlWidgets(), widgets);
        // 100 - 65 = 35, the second object's value seen through the reversed slider.
        QCOMPARE(smartPageWidget<CoSliderBox>(page, "softness")->value(), 35.0);
        page.setItem(other.get());
        QVERIFY(page.controlWidgets() != widgets);
        QVERIFY(smartPageWidget<CoSliderBox>(page, "width"));
    }

    void reversedSliderShowsTheMirrorAndStoresTheValue()
    {
        SmartPage page { QString() };
        auto item = newItem(mPath, { { "softness", 30.0 } });
        page.setItem(item.get());
        QCOMPARE(smartPageWidget<CoSliderBox>(page, "softness")->value(), 70.0);
        QCOMPARE(item->parameters().value("softness").toDouble(), 30.0);
        auto other = newItem(mPath);
        // Switching away and back refills the slider twice. If refilling wrote the displayed
        // number into an object, softness would turn from 30 into 70 here.
        page.setItem(other.get());
        page.setItem(item.get());
        QCOMPARE(item->parameters().value("softness").toDouble(), 30.0);
        QCOMPARE(smartPageWidget<CoSliderBox>(page, "softness")->value(), 70.0);
    }

    void coloursAreStoredAsNumbers()
    {
        SmartPage page { QString() };
        auto item = newItem(mPath);
        // The engine loads the description's default as a colour value.
        QCOMPARE(item->parameters().value("color").type(), QVariant::Color);
        page.setItem(item.get());
        // Showing the object is enough to turn the colour into an ARGB number: 10, 20, 30 are 0A,
        // 14, 1E, with FF for full opacity.
        QCOMPARE(item->parameters().value("color").toUInt(), 0xFF0A141Eu);
        QCOMPARE(item->parameters().value("obj").toString(), QStringLiteral("mesh.obj"));
        QCOMPARE(item->parameters().value("name").toString(), QStringLiteral("singlepoly"));

        auto *button = smartPageWidget<CoColorButton>(page, "color");
        QVERIFY(button);
        // Called directly, so no colour dialog is opened. The components 200, 100, 50 are C8, 64,
        // 32 in the stored number.
        button->onColorChanged(QColor(200, 100, 50));
        QCOMPARE(item->parameters().value("color").toUInt(), 0xFFC86432u);

        auto other = newItem(mPath);
        page.setItem(other.get());
        // It is the same button, kept because both objects share a description. It must follow
        // whichever object is shown and leave the other's colour alone.
        QCOMPARE(button->color(), QColor(10, 20, 30));
        page.setItem(item.get());
        QCOMPARE(button->color(), QColor(200, 100, 50));
    }

    void checkBoxClickReachesTheObject()
    {
        SmartPage page { QString() };
        page.show();
        auto item = newItem(mPath);
        page.setItem(item.get());
        auto *check = smartPageWidget<QCheckBox>(page, "outline");
        QVERIFY(check);
        // Aims at the box at the left end, since the middle of a wide check box can lie beyond its
        // text, where a click does nothing.
        QTest::mouseClick(check, Qt::LeftButton, Qt::NoModifier, QPoint(4, check->height() / 2));
        QCOMPARE(item->parameters().value("outline").toBool(), true);
    }

    void opacityStopsAtItsFloorAndNewObjectsStartOpaque()
    {
        SmartPageScene scene(QSize(600, 500));
        SmartPage page { QString() };
        page.show();
        auto item = newItem(mPath);
        page.setItem(item.get());
        // A click left of the groove's start.
        CoSlider *slider = page.opacitySlider();
        QTest::mouseClick(slider, Qt::LeftButton, Qt::NoModifier, QPoint(0, slider->height() / 2));
        // The expected floor is read from the spin box, so slider and spin box have to agree on
        // it. It must stay above 0, or the object could be made invisible.
        QCOMPARE(item->alpha(), page.opacitySpinBox()->minimum());
        QVERIFY(item->alpha() > 0);
        QCOMPARE(page.lastState().value("opacity").toDouble(), item->opacity());

        // The page's last state now holds the lowest opacity, yet an object made from the list
        // must start at 100: opacity is not part of the remembered style.
        EditorObjectItem *made = pickFromList(page, scene, "poly-t.png");
        QVERIFY(made);
        QCOMPARE(made->alpha(), 100);
    }

    void closingTheListCreatesNothing()
    {
        SmartPageScene scene(QSize(600, 500));
        SmartPage page { QString() };
        QVERIFY(!pickFromList(page, scene, QString()));
        QVERIFY(!scene.layer->hasItem());
    }

    void newObjectFillsAQuarterOfTheView()
    {
        SmartPageScene scene(QSize(800, 600));
        QCOMPARE(scene.view.visualRect().size(), QSizeF(800, 600));
        SmartPage page { QString() };
        EditorObjectItem *made = pickFromList(page, scene, "poly-t.png");
        QVERIFY(made);
        // A quarter of the view's 600 height is 150, and the square has its middle at the object's
        // own origin, so -75 to 75. The position then puts that origin at the centre of the
        // visible area.
        QCOMPARE(made->rect(), QRectF(-75, -75, 150, 150));
        QCOMPARE(made->pos(), scene.view.visualRect().center());
        auto *smart = static_cast<EditorObjectSmartItem *>(made);
        QCOMPARE(smart->parameters().value("path").toString(), mPath);
        QCOMPARE(scene.layer->activeItemList(false).size(), 1);
    }

    void rememberedStyleBelongsToItsCategory()
    {
        // The path and the rectangle are planted in the style on purpose: both must be ignored in
        // favour of the thumbnail that was picked and the usual placement.
        const QVariantMap style { { "dropShadowAngle", 200 }, { "dropShadowLength", 60 },
            { "parameters", QVariantMap { { "path", mOther } } }, { "rect", QRectF(0, 0, 5, 5) } };
        CoConfig::setValue(SmartPage::settingsKey("Batch"), JsonConverter::mapToJsonString(style, true, nullptr));
        // Emptied so that a style stored earlier under this category cannot reach the plain
        // object. Both settings are written before the pages are constructed.
        CoConfig::setValue(SmartPage::settingsKey("Editor"), QString());

        SmartPageScene scene(QSize(800, 600));
        SmartPage editor { QStringLiteral("Editor") };
        auto *plain = static_cast<EditorObjectSmartItem *>(pickFromList(editor, scene, "poly-t.png"));
        QVERIFY(plain);
        // Compared with a newly constructed object, so the test does not depend on what the
        // default angle is.
        QCOMPARE(plain->dropShadowAngle(), EditorObjectSmartItem(nullptr).dropShadowAngle());

        SmartPage batch { QStringLiteral("Batch") };
        auto *styled = static_cast<EditorObjectSmartItem *>(pickFromList(batch, scene, "poly-t.png"));
        QVERIFY(styled);
        QCOMPARE(styled->dropShadowAngle(), 200);
        QCOMPARE(styled->dropShadowLength(), 60);
        // The template names neither a description nor a place.
        QCOMPARE(styled->parameters().value("path").toString(), mPath);
        QCOMPARE(styled->rect(), QRectF(-75, -75, 150, 150));
    }

    void styleGroupsReachTheObject_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("shadow on") << int(EditorObjectParamFrame::DropShadowEnabled) << QVariant(true);
        QTest::newRow("colour") << int(EditorObjectParamFrame::DropShadowColor) << QVariant(QColor(9, 8, 7));
        QTest::newRow("length") << int(EditorObjectParamFrame::DropShadowLength) << QVariant(33);
        QTest::newRow("radius") << int(EditorObjectParamFrame::DropShadowRadius) << QVariant(44);
        QTest::newRow("angle") << int(EditorObjectParamFrame::DropShadowAngle) << QVariant(210);
        QTest::newRow("distortion") << int(EditorObjectParamFrame::DistortionEnabled) << QVariant(true);
    }

    void styleGroupsReachTheObject()
    {
        QFETCH(int, id);
        QFETCH(QVariant, value);
        SmartPage page { QString() };
        auto item = newItem(mPath);
        page.setItem(item.get());
        // The signal stands for a change that has already been made on the object. The check for
        // this row is therefore about the page's aspect box, which must be disabled but still show
        // the object's own setting.
        if (id == EditorObjectParamFrame::DistortionEnabled)
            item->setDistortionEnabled(true);
        // Emitting the frame's signal tests the path from page to object without depending on the
        // frame's widgets.
        Q_EMIT page.paramFrame()->parameterChanged(id, value);
        switch (id) {
        case EditorObjectParamFrame::DropShadowEnabled:
            QCOMPARE(item->shadowMode(), EditorObjectItem::DropShadow);
            break;
        case EditorObjectParamFrame::DropShadowColor:
            QCOMPARE(item->dropShadowColor(), value.value<QColor>());
            // The remembered state holds the colour as an ARGB number, although the signal carried
            // a QColor.
            QCOMPARE(page.lastState().value("dropShadowColor").toUInt(), value.value<QColor>().rgba());
            break;
        case EditorObjectParamFrame::DropShadowLength:
            QCOMPARE(item->dropShadowLength(), value.toInt());
            QCOMPARE(page.lastState().value("dropShadowLength").toInt(), value.toInt());
            break;
        case EditorObjectParamFrame::DropShadowRadius:
            QCOMPARE(item->dropShadowRadius(), value.toInt());
            break;
        case EditorObjectParamFrame::DropShadowAngle:
            QCOMPARE(item->dropShadowAngle(), value.toInt());
            break;
        default:
            QVERIFY(!page.aspectCheckBox()->isEnabled());
            QCOMPARE(page.aspectCheckBox()->isChecked(), item->keepAspectRatio());
            break;
        }
    }

    void aspectSwitchAndAngleFromTheControls()
    {
        SmartPage page { QString() };
        page.show();
        auto item = newItem(mPath);
        page.setItem(item.get());
        QVERIFY(page.aspectCheckBox()->isChecked());
        QTest::mouseClick(page.aspectCheckBox(), Qt::LeftButton, Qt::NoModifier,
            QPoint(4, page.aspectCheckBox()->height() / 2));
        QVERIFY(!item->keepAspectRatio());
        QSignalSpy angles(&page, &SmartPage::requestChangeAngle);
        page.angleSpinBox()->setValue(-45);
        QCOMPARE(angles.size(), 1);
        QCOMPARE(angles.first().first().toDouble(), -45.0);
        // An angle reported from outside is brought into the slider's range by a full turn, 190 -
        // 360 = -170. It must not emit requestChangeAngle again, or object and page would answer
        // each other.
        page.onAngleChanged(190);
        QCOMPARE(page.angleSlider()->value(), -170);
        QCOMPARE(angles.size(), 1);
    }
};

LV_TEST_CLASS(TestSmartFrame)

#include "tst_smartframe.moc"
