// The filter object page driven as a user does: new objects from the effects
// popup with the remembered style, binding objects (an unknown type among them),
// which changes are remembered, turning from the canvas, an empty settings
// category, and a bound object that goes away.
#include "LvTest.h"

#include "BlendModeComboBox.h"
#include "CoColorButton.h"
#include "CoConfig.h"
#include "CoIconButton.h"
#include "CoPopup.h"
#include "CoSlider.h"
#include "CoSliderBox.h"
#include "EditorObjectFilterItem.h"
#include "EditorObjectFilterPropFrame.h"
#include "EditorObjectParamFrame.h"
#include "IMGHolder.h"
#include "JsonConverter.h"
#include "ObjectLayerFixture.h"
#include "TestModal.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSpinBox>

using FilterPage = EditorObjectFilterPropFrame;
using FilterParam = EditorObjectParamFrame::Parameter;

namespace
{

// A shown page of a settings category over an object layer whose visible area is
// 800 x 600 scene units around the origin.
struct FilterPageFixture {
    // The page is made last, once picture, layer and view are ready, because new objects are
    // placed by the visible area.
    explicit FilterPageFixture(const QString &category = QString())
        : layer(QRectF(-300, -200, 600, 400))
    {
        QImage picture(600, 400, QImage::Format_ARGB32_Premultiplied);
        picture.fill(QColor(40, 120, 200));
        holder.setImage(picture);
        layer.layer->setBaseImageHolder(&holder);
        // At half scale, each view pixel covers two scene units.
        layer.view.setZoom(0.5);
        layer.view.show();
        page = new FilterPage(category);
        page->resize(340, 700);
        page->show();
        QApplication::processEvents();
    }
    ~FilterPageFixture()
    {
        // The page goes first, while the layer and the holder it worked on still exist; as
        // members, these are destroyed after this body.
        delete page;
        while (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
    }

    // Picks an effect in the popup that createNewItem shows; an empty id dismisses it.
    EditorObjectFilterItem *create(const QString &id)
    {
        // Has to be armed before createNewItem, which returns only once the popup is done with.
        // The callback then acts on the popup from inside that call.
        whenShown([] { return qobject_cast<CoPopup *>(QApplication::activePopupWidget()); },
                  [id](QWidget *popup) {
                      // Copes with being handed no popup, in which case there is nothing to click.
                      if (!popup)
                          return;
                      // The effect is recognised by the button's "_cmd" property, so the order of
                      // the buttons does not matter. With no match the popup is closed, since it
                      // would otherwise keep createNewItem waiting.
                      for (CoIconButton *button : popup->findChildren<CoIconButton *>())
                          if (!id.isEmpty() && button->property("_cmd").toString() == id) {
                              QTest::mouseClick(button, Qt::LeftButton);
                              return;
                          }
                      popup->close();
                  },
                  5000);
        // A dismissed popup gives null, which the cast passes on, so callers check the result.
        return static_cast<EditorObjectFilterItem *>(
            page->createNewItem(layer.layer, page, Qt::AlignLeft | Qt::AlignBottom, Qt::AlignLeft | Qt::AlignTop));
    }

    void clickDropShadow()
    {
        // Clicked near the left edge, where the check mark is; the middle of a wide box may lie
        // beyond its label and miss.
        QCheckBox *box = page->paramFrame()->group(EditorObjectParamFrame::DropShadowGroup)->checkBox();
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
    }

    void typeInto(QAbstractSpinBox *box, const QString &text)
    {
        // Selecting everything first makes the text replace the old value, and Return commits it
        // as a user would.
        box->setFocus();
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
    }

    IMG::Holder holder;
    ObjectLayerTest::Layer layer;
    // A plain pointer because one test deletes the page and puts another in its place; the
    // destructor deletes whichever is current.
    FilterPage *page;
};

class TestFilterObjectFrame : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(ObjectLayerTest::loadBundle()); }

    void newObjectTakesTheLastStyleButNoShadow()
    {
        const QString category = QStringLiteral("FilterPageTest");
        // Clears what an earlier run may have stored, so the first object starts without a
        // remembered style.
        CoConfig::setValue(FilterPage::settingsKey(category), QString());
        FilterPageFixture f(category);
        EditorObjectFilterItem *first = f.create(QStringLiteral("blur"));
        QVERIFY(first);
        f.page->setItem(first);
        f.clickDropShadow();
        // The button's signal is emitted directly, which spares the test a colour dialogue.
        Q_EMIT LvTest::child<CoColorButton>(f.page->paramFrame(), "dropShadowColorButton")->colorChanged(Qt::red);
        LvTest::child<CoSlider>(f.page->paramFrame(), "dropShadowLengthSlider")->setValue(40);
        QCOMPARE(int(first->shadowMode()), int(EditorObjectItem::DropShadow));
        QCOMPARE(first->dropShadowLength(), 40);

        EditorObjectFilterItem *second = f.create(QStringLiteral("mosaic"));
        QVERIFY(second);
        QCOMPARE(second->filterType(), QStringLiteral("mosaic"));
        QCOMPARE(second->filterStrength(), 50);
        // The remembered shadow stays off at first. Ticking the box below then brings back the
        // remembered red and the length of 40.
        QCOMPARE(int(second->shadowMode()), int(EditorObjectItem::NoShadow));
        f.page->setItem(second);
        f.clickDropShadow();
        QCOMPARE(int(second->shadowMode()), int(EditorObjectItem::DropShadow));
        QCOMPARE(second->dropShadowColor(), QColor(Qt::red));
        QCOMPARE(second->dropShadowLength(), 40);

        // The style outlives the page through the settings.
        delete f.page;
        // Same category, so the new page can know the style only from the settings. The fixture
        // takes it over and deletes it at the end.
        f.page = new FilterPage(category);
        EditorObjectFilterItem *third = f.create(QStringLiteral("jitter"));
        QVERIFY(third);
        QCOMPARE(third->dropShadowColor(), QColor(Qt::red));
    }

    void newObjectIsASquareInTheMiddle()
    {
        FilterPageFixture f;
        QCOMPARE(f.layer.view.visualRect().size(), QSizeF(800, 600));
        EditorObjectFilterItem *item = f.create(QStringLiteral("crystallize"));
        QVERIFY(item);
        // A quarter of the visible area's shorter side, 600 / 4 = 150, laid around the item's own
        // origin so that its position is its centre.
        QCOMPARE(item->rect(), QRectF(-75, -75, 150, 150));
        QCOMPARE(item->pos(), f.layer.view.visualRect().center());
        QCOMPARE(item->alpha(), 100);
        QCOMPARE(f.layer.layer->activeItemList(false).size(), 1);

        // Dismissing the popup makes nothing.
        QVERIFY(!f.create(QString()));
        QCOMPARE(f.layer.layer->activeItemList(false).size(), 1);
    }

    void unknownTypeShowsTheFirstEffect()
    {
        FilterPageFixture f;
        EditorObjectFilterItem item(&f.holder, nullptr);
        item.setFilterType(QStringLiteral("sepia"));
        f.page->setItem(&item);
        QCOMPARE(f.page->typeComboBox()->currentData().toString(), QStringLiteral("blur"));
        QCOMPARE(item.filterType(), QStringLiteral("sepia"));

        // Choosing a type applies it.
        f.page->typeComboBox()->setFocus();
        QTest::keyClick(f.page->typeComboBox(), Qt::Key_Down);
        QCOMPARE(item.filterType(), f.page->typeComboBox()->currentData().toString());
        QVERIFY(item.filterType() != QLatin1String("sepia"));
    }

    void whichChangesAreRemembered()
    {
        FilterPageFixture f;
        EditorObjectFilterItem item(&f.holder, nullptr);
        item.setFilterType(QStringLiteral("blur"));
        f.page->setItem(&item);
        // Opacity serves as a marker: it is changed on the item directly, and its remembered value
        // tells whether the page has taken a new snapshot. The state holds 0 to 1, the item 0 to
        // 100.
        auto opacityOf = [&f] { return f.page->lastState().value("opacity").toDouble(); };
        QCOMPARE(opacityOf(), 1.0);

        // Opacity changed behind the page's back is picked up by the next
        // remembered change only.
        item.setAlpha(50);
        f.page->typeComboBox()->setFocus();
        QTest::keyClick(f.page->typeComboBox(), Qt::Key_Down);
        QCOMPARE(opacityOf(), 1.0);
        f.page->compositionComboBox()->setFocus();
        QTest::keyClick(f.page->compositionComboBox(), Qt::Key_Down);
        QVERIFY(item.compositionMode() != QPainter::CompositionMode_SourceOver);
        // Neither the effect type nor the composition mode takes a snapshot, so the marker still
        // reads 1.
        QCOMPARE(opacityOf(), 1.0);

        f.typeInto(f.page->strengthBox()->spinBoxWidget(), QStringLiteral("80"));
        QCOMPARE(item.filterStrength(), 80);
        QCOMPARE(opacityOf(), 0.5);

        // A fresh value before each step; with the old one, a missing snapshot would go unnoticed.
        item.setAlpha(60);
        QTest::mouseClick(f.page->ellipseCheckBox(), Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(item.filterShape(), QStringLiteral("ellipse"));
        QCOMPARE(opacityOf(), 0.6);

        f.typeInto(f.page->opacitySpinBox(), QStringLiteral("30"));
        QCOMPARE(item.alpha(), 30);
        QCOMPARE(opacityOf(), 0.3);

        item.setAlpha(70);
        LvTest::child<CoSlider>(f.page->paramFrame(), "dropShadowAngleSlider")->setValue(200);
        QCOMPARE(item.dropShadowAngle(), 200);
        QCOMPARE(opacityOf(), 0.7);
        QCOMPARE(f.page->lastState().value("dropShadowAngle").toInt(), 200);
    }

    void turningFromTheCanvasIsNotEchoed()
    {
        FilterPageFixture f;
        EditorObjectFilterItem item(&f.holder, nullptr);
        f.page->setItem(&item);
        QSignalSpy turns(f.page, &FilterPage::requestChangeAngle);
        // 390 degrees is shown as 390 - 360 = 30.
        f.page->onAngleChanged(390);
        QCOMPARE(f.page->angleSpinBox()->value(), 30);
        QCOMPARE(f.page->angleSlider()->value(), 30);
        // Had the controls announced this change as their own, the canvas would be asked to turn
        // the object it has just turned.
        QCOMPARE(turns.count(), 0);

        f.typeInto(f.page->angleSpinBox(), QStringLiteral("-45"));
        // Typing may announce values on the way, so only the last one is compared.
        QVERIFY(!turns.isEmpty());
        QCOMPARE(turns.last().first().toDouble(), -45.0);
    }

    void emptyCategoryReadsAndWritesNothing()
    {
        const QString key = FilterPage::settingsKey(QString());
        QVariantMap stored;
        // Opaque green, a value that can be told from the default black if the page did read it.
        stored.insert("dropShadowColor", uint(0xFF00FF00));
        const QString text = JsonConverter::mapToJsonString(stored, true, nullptr);
        CoConfig::setValue(key, text);
        {
            // The inner scope destroys the page before the settings are compared, so a write made
            // on its way out would be caught as well.
            FilterPageFixture f;
            QVERIFY(f.page->lastState().isEmpty());
            EditorObjectFilterItem *item = f.create(QStringLiteral("blur"));
            QVERIFY(item);
            QCOMPARE(item->dropShadowColor(), QColor(Qt::black));
            f.page->setItem(item);
            item->setAlpha(40);
            f.typeInto(f.page->strengthBox()->spinBoxWidget(), QStringLiteral("90"));
        }
        QCOMPARE(CoConfig::stringValue(key, QString()), text);
    }

    void deletedObjectLeavesTheControlsIdle()
    {
        FilterPageFixture f;
        auto *item = new EditorObjectFilterItem(&f.holder, nullptr);
        item->setFilterType(QStringLiteral("blur"));
        f.page->setItem(item);
        const QVariantMap remembered = f.page->lastState();
        delete item;
        // The page notices the deletion by itself; no setItem call tells it.
        QVERIFY(!f.page->item());
        f.typeInto(f.page->strengthBox()->spinBoxWidget(), QStringLiteral("70"));
        QTest::mouseClick(f.page->ellipseCheckBox(), Qt::LeftButton, {}, QPoint(5, 5));
        f.clickDropShadow();
        // The three controls were used with nothing bound: they must neither reach for the deleted
        // item nor change the remembered style.
        QCOMPARE(f.page->lastState(), remembered);
    }
};

} // namespace

LV_TEST_CLASS(TestFilterObjectFrame)
#include "tst_filterobjectframe.moc"
