// The Collage property block: the size button with its resize popup and the swap
// of width and height, objects following a resize, and the unit switch of spacing
// and margin.
#include "CollageTabDriver.h"

#include "CoIconButton.h"
#include "CoPopup.h"
#include "CoSliderBox.h"
#include "CollagePropFrame.h"
#include "EditorObjectControlItem.h"
#include "EditorObjectItem.h"
#include "EditorObjectPropertyDialog.h"
#include "ImageSizeWidget.h"
#include "Shortcut.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>

#include <cmath>

using namespace CollageTabFixture;

namespace {

// Only a visible top-level widget counts, so a popup that has been closed but not yet destroyed
// reads as gone. That lets the tests wait for closing by polling until this returns nullptr. The
// cast also gives nullptr if a widget of that name is no CoPopup.
CoPopup *resizePopup()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (widget->isVisible() && widget->objectName() == QLatin1String("resizePopup"))
            return qobject_cast<CoPopup *>(widget);
    return nullptr;
}

// Geometry copied by value, so a snapshot taken before a resize stays unchanged while the item
// moves on.
struct PlacedObject
{
    QPointF pos;
    QSizeF size;
};

PlacedObject placed(EditorObjectItem *item)
{
    // pos() is in the parent's coordinates and boundingRect() in the item's own, so the size
    // changes only when the item's own geometry does, not through a transform set on it.
    return {item->pos(), item->boundingRect().size()};
}

} // namespace

class TstCollagePropFrame : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A failed check here makes Qt Test skip the test functions.
    void initTestCase() { QVERIFY(loadCollageBundle()); }
    // Runs before each data row too, so a resize type stored by one row does not reach the next.
    void init() { resetCollageSettings(); }
    void cleanup()
    {
        // A failed QVERIFY returns from the test at once and can leave the popup open; the next
        // resizePopup() would then find the old one.
        if (CoPopup *popup = resizePopup())
            popup->close();
    }

    void theSizeButtonShowsSizeAndShortcut()
    {
        ShownCollageTab t;
        CollagePropFrame *frame = t.panel()->propFrame();
        QCOMPARE(frame->sizeButton()->text(), QStringLiteral("800 x 800"));
        QCOMPARE(frame->sizeButton()->toolTip(), QObject::tr("resize/title") + QStringLiteral("... ") +
                                                     Shortcut::tooltip(QKeySequence(Qt::CTRL + Qt::Key_D)));
        // The collage starts square, so exchanging width and height would change nothing.
        QVERIFY(!frame->swapButton()->isEnabled());
    }

    void swappingKeepsObjectsResizingScalesThem()
    {
        ShownCollageTab t;
        CollagePropFrame *frame = t.panel()->propFrame();
        t.panel()->propertyDialog()->createNewTextItem();
        EditorObjectItem *text = t.tab.objectControlItem()->allItemList().first();
        text->setCenter(100, 50);
        const PlacedObject before = placed(text);

        // Both sides double from 800 to 1600, so the position must be exactly twice the old one,
        // while the width may differ by less than one unit.
        frame->setTemplateSize(QSize(1600, 1600));
        QCOMPARE(t.item()->templateSize(), QSize(1600, 1600));
        QCOMPARE(placed(text).pos, before.pos * 2);
        QVERIFY(std::abs(placed(text).size.width() - before.size.width() * 2) < 1.0);

        frame->setTemplateSize(QSize(1200, 800));
        QVERIFY(frame->swapButton()->isEnabled());
        QCOMPARE(frame->sizeButton()->text(), QStringLiteral("1200 x 800"));
        // The baseline is taken after the resize to 1200 x 800, because that step may itself scale
        // the text. From here only the swap acts, and it must leave position and width alone.
        const PlacedObject wide = placed(text);
        QTest::mouseClick(frame->swapButton(), Qt::LeftButton);
        QCOMPARE(t.item()->templateSize(), QSize(800, 1200));
        QCOMPARE(frame->sizeButton()->text(), QStringLiteral("800 x 1200"));
        QVERIFY(std::abs(placed(text).size.width() - wide.size.width()) < 1e-6);
        QCOMPARE(placed(text).pos, wide.pos);
    }

    void theUnitSwitchConvertsSpacingAndMargin()
    {
        ShownCollageTab t;
        CollagePropFrame *frame = t.panel()->propFrame();
        // Percent is the default unit.
        QVERIFY(frame->unitSwitch()->isChecked());
        QTest::mouseClick(frame->unitSwitch(), Qt::LeftButton);
        QVERIFY(!frame->unitSwitch()->isChecked());
        // The pixel maximum follows the collage size: 40 at 800 x 800 and 100 at 2000 x 2000, a
        // twentieth of the side in both cases.
        QCOMPARE(frame->marginSlider()->maximum(), 40.0);
        frame->marginSlider()->setValue(20);
        QCOMPARE(t.item()->margin(QStringLiteral("px")), 20);
        QCOMPARE(t.item()->marginUnit(), QStringLiteral("px"));
        QTest::mouseClick(frame->unitSwitch(), Qt::LeftButton);
        // Percent is relative to the pixel maximum: 20 of 40 pixels gives 50, and switching back
        // gives 20 again.
        QCOMPARE(frame->marginSlider()->value(), 50.0);
        QCOMPARE(frame->marginSlider()->maximum(), 100.0);
        QCOMPARE(t.item()->marginUnit(), QStringLiteral("%"));
        QTest::mouseClick(frame->unitSwitch(), Qt::LeftButton);
        QCOMPARE(frame->marginSlider()->value(), 20.0);

        // A larger collage raises the pixel maximum and keeps the values.
        frame->setTemplateSize(QSize(2000, 2000));
        QCOMPARE(frame->marginSlider()->maximum(), 100.0);
        QCOMPARE(frame->marginSlider()->value(), 20.0);
        // The third click left the switch on pixels, so 7 is set and read back as pixels.
        frame->spacingSlider()->setValue(7);
        QCOMPARE(t.item()->spacing(QStringLiteral("px")), 7);
        frame->roundSlider()->setValue(30);
        QCOMPARE(t.item()->innerRound(), 30);
    }

    void theResizePopupAppliesOnReturnOnly_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("return") << "return" << QSize(1000, 640);
        QTest::newRow("ok") << "ok" << QSize(1000, 640);
        QTest::newRow("cancel") << "cancel" << QSize(800, 800);
        QTest::newRow("outside") << "outside" << QSize(800, 800);
    }

    void theResizePopupAppliesOnReturnOnly()
    {
        QFETCH(QString, how);
        QFETCH(QSize, expected);
        ShownCollageTab t;
        CollagePropFrame *frame = t.panel()->propFrame();
        QTest::mouseClick(frame->sizeButton(), Qt::LeftButton);
        CoPopup *popup = resizePopup();
        QVERIFY(popup);
        auto *sizeWidget = popup->findChild<ImageSizeWidget *>(QStringLiteral("resizeSizeWidget"));
        QVERIFY(sizeWidget);
        QCOMPARE(sizeWidget->sizePx(), QSize(800, 800));
        // Both sides differ from the initial 800 x 800, so an applied size cannot be mistaken for
        // a discarded one.
        sizeWidget->setSizePx(1000, 640);
        if (how == QLatin1String("return")) {
            QTest::keyClick(popup, Qt::Key_Return);
        } else if (how == QLatin1String("ok")) {
            QTest::mouseClick(popup->findChild<CoIconButton *>(QStringLiteral("resizeOkButton")), Qt::LeftButton);
        } else if (how == QLatin1String("cancel")) {
            QTest::mouseClick(popup->findChild<CoIconButton *>(QStringLiteral("resizeCancelButton")), Qt::LeftButton);
        } else {
            // The point lies above and to the left of the popup's own area, yet the event is sent
            // to the popup itself. The close() after it ends the row with the popup closed, and
            // neither step may apply the size.
            QTest::mouseClick(popup, Qt::LeftButton, Qt::NoModifier, QPoint(-30, -30));
            popup->close();
        }
        QVERIFY(LvTest::waitFor([] { return resizePopup() == nullptr; }, 2000));
        QCOMPARE(t.item()->templateSize(), expected);
        // The -1 is the fallback for a key that was never written. Applying the size stores type
        // 0, while the discarding rows, recognised by the unchanged 800 x 800, must leave the key
        // unset.
        QCOMPARE(CoConfig::intValue(QStringLiteral("Collage/Resize.LastUsedType"), -1), expected == QSize(800, 800) ? -1 : 0);
    }

    void ctrlDOpensTheResizePopup()
    {
        ShownCollageTab t;
        // Qt matches a shortcut against the active window and focus, so both are set before the
        // key is sent.
        t.tab.activateWindow();
        t.tab.graphicsView()->setFocus();
        QTest::keyClick(t.tab.graphicsView(), Qt::Key_D, Qt::ControlModifier);
        QVERIFY(LvTest::waitFor([] { return resizePopup() != nullptr; }, 2000));
        QTest::keyClick(resizePopup(), Qt::Key_Escape);
        QVERIFY(LvTest::waitFor([] { return resizePopup() == nullptr; }, 2000));
        QCOMPARE(t.item()->templateSize(), QSize(800, 800));
    }

    void aStoredResizeTypeIsBounded_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("expected");
        QTest::newRow("pixels") << 0 << 0;
        QTest::newRow("centimetres") << 2 << 2;
        // Values outside the known types, above or below, fall back to 0, while a valid 2 is kept.
        QTest::newRow("unknown") << 7 << 0;
        QTest::newRow("negative") << -1 << 0;
    }

    void aStoredResizeTypeIsBounded()
    {
        QFETCH(int, stored);
        QFETCH(int, expected);
        // Stored before the tab is built, so the value is in place even if it is read during
        // construction.
        CoConfig::setValue(QStringLiteral("Collage/Resize.LastUsedType"), stored);
        ShownCollageTab t;
        QCOMPARE(t.panel()->propFrame()->lastResizeType(), expected);
    }
};

LV_TEST_CLASS(TstCollagePropFrame)
#include "tst_collagepropframe.moc"
