// The mask controls of a tool panel in an editor tab: what the keys do and answer,
// switching on (also in brush mode by default), enter switching the mask off, fill
// and clear choosing the brush, the enable text under the pointer, the grid of
// recent masks, the brush ring; and the sharpen tool applied through a mask
// painted on the canvas, with undo, redo and a replay of its entry.
#include "EditorTabDoubles.h"
#include "../kernels/KernelHarness.h"

#include "CoIconButton.h"
#include "CoSliderBox.h"
#include "EditorArea.h"
#include "EditorMaskControlFrame.h"
#include "EditorMaskCursorItem.h"
#include "EditorMaskHistory.h"
#include "EditorMaskHistoryFrame.h"
#include "EditorMaskItem.h"
#include "EditorPropertyBox.h"
#include "EditorPropertyWidget.h"
#include "GraphicsView.h"
#include "HistoryManager.h"
#include "Shortcut.h"

#include <QGridLayout>
#include <QHoverEvent>
#include <QPainter>

namespace MaskControlTest {

// An editor tab with a textured photo and the sharpen panel shown with its preview.
struct SharpenEditor
{
    explicit SharpenEditor(const QImage &picture = KernelHarness::randomPremultiplied(240, 160, 9))
        : photo(picture)
    {
        window.open(photo);
    }
    EditorArea *area() const { return window.area(); }
    EditorPropertyWidget *show()
    {
        area()->propertyBox()->showPropertyWidget(QStringLiteral("Sharpen"));
        EditorPropertyWidget *panel = area()->propertyBox()->currentWidget();
        if (!panel || !LvTest::waitFor([&] { return !panel->currentImage().isNull() && !area()->isWaiting(); }))
            return nullptr;
        return panel;
    }
    EditorMaskControlFrame *frame(EditorPropertyWidget *panel) const
    {
        return panel ? qobject_cast<EditorMaskControlFrame *>(panel->maskControl()) : nullptr;
    }
    bool settled() const
    {
        return LvTest::waitFor(
            [&] { return !area()->isWaiting() && !area()->historyManager()->isReplaying(); }, 30000);
    }

    QImage photo;
    EditorTest::ModeSlots modes;
    EditorTest::Window window{QSize(1000, 700)};
};

QImage argb(const QImage &image)
{
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The cursor ring painted at the centre of a 40 x 40 image.
QImage ringImage(EditorMaskCursorItem *item)
{
    QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.translate(20, 20);
    item->paint(&painter, nullptr, nullptr);
    return image;
}

// Whether anything is painted within half a pixel of the diagonal point at distance r.
bool paintedOnDiagonal(const QImage &image, double r)
{
    const double d = r / std::sqrt(2.0);
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (qAlpha(image.pixel(int(20 + d) + dx, int(20 + d) + dy)) > 0)
                return true;
    return false;
}

} // namespace MaskControlTest

using namespace MaskControlTest;

class TstMaskControl : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(EditorTest::loadTexts()); }

    // Every panel that offers a mask gets these controls over the tab's one mask item;
    // enter switches a mask that was on off through the toggle.
    void panelsGetTheControls()
    {
        SharpenEditor e;
        EditorPropertyWidget *panel = e.show();
        EditorMaskControlFrame *frame = e.frame(panel);
        QVERIFY(frame);
        QCOMPARE(frame->maskItem(), e.area()->maskItem());
        QVERIFY(!frame->contentFrame()->isVisible());
        frame->enableTextButton()->click();
        QVERIFY(frame->enableButton()->isChecked());
        QVERIFY(frame->contentFrame()->isVisible());
        QVERIFY(panel->isMaskActivated());
        QCOMPARE(frame->maskItem()->rect(), e.area()->imageItem()->imageRect());

        frame->enter(QSize(240, 160));
        QVERIFY(!frame->enableButton()->isChecked());
        QVERIFY(!frame->maskItem()->isVisible());
        QVERIFY(!panel->isMaskActivated());

        // M from the tab's keys switches it on again; closing the panel switches it off.
        e.area()->processShortcut(QKeySequence(Qt::Key_M));
        QVERIFY(frame->maskItem()->isVisible());
        e.area()->propertyBox()->hidePropertyWidget();
        QVERIFY(LvTest::waitFor([&] { return !e.area()->maskItem()->isVisible(); }));
        QVERIFY(e.area()->maskItem()->bitmapImage().isNull());
    }

    // With the default-to-brush flag, switching on lands in brush mode whatever mode
    // was chosen last.
    void defaultModeToBrush()
    {
        SharpenEditor e;
        EditorMaskControlFrame *frame = e.frame(e.show());
        QVERIFY(frame);
        QVERIFY(frame->processShortcut(QKeySequence(Qt::Key_2)) == false);
        QCOMPARE(frame->maskItem()->mode(), int(EditorMaskItem::ShapeMode));
        QCOMPARE(frame->maskItem()->shapeMode(), 1);
        frame->setDefaultModeToBrush(true);
        frame->processShortcut(QKeySequence(Qt::Key_M));
        QVERIFY(frame->maskItem()->isVisible());
        QCOMPARE(frame->maskItem()->mode(), int(EditorMaskItem::BrushMode));
        QVERIFY(frame->brushFrame()->isVisible());
        QVERIFY(frame->modeButton(3)->isChecked());
    }

    void keys_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QKeySequence>("key");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<int>("brushMode");
        QTest::addColumn<int>("radius");
        QTest::addColumn<int>("hardness");
        // The brush starts as add, size 20, hardness 50.
        QTest::newRow("+ when add is checked") << 1 << QKeySequence(Qt::Key_Plus) << false << 0 << 20 << 50;
        QTest::newRow("- chooses subtract") << 1 << QKeySequence(Qt::Key_Minus) << true << 1 << 20 << 50;
        QTest::newRow("_ chooses subtract") << 1 << QKeySequence(Qt::Key_Underscore) << true << 1 << 20 << 50;
        QTest::newRow("[ shrinks") << 1 << QKeySequence(Qt::Key_BracketLeft) << true << 0 << 18 << 50;
        QTest::newRow("] grows") << 1 << QKeySequence(Qt::Key_BracketRight) << true << 0 << 22 << 50;
        QTest::newRow("{ softens") << 1 << QKeySequence(Qt::SHIFT + Qt::Key_BracketLeft) << true << 0 << 20 << 48;
        QTest::newRow("} hardens") << 1 << QKeySequence(Qt::SHIFT + Qt::Key_BracketRight) << true << 0 << 20 << 52;
        QTest::newRow("[ in shape mode") << 0 << QKeySequence(Qt::Key_BracketLeft) << false << 0 << 20 << 50;
        QTest::newRow("- in shape mode") << 0 << QKeySequence(Qt::Key_Minus) << false << 0 << 20 << 50;
        QTest::newRow("S shows the mask") << 1 << QKeySequence(Qt::Key_S) << false << 0 << 20 << 50;
    }

    void keys()
    {
        QFETCH(int, mode);
        QFETCH(QKeySequence, key);
        QFETCH(bool, answer);
        QFETCH(int, brushMode);
        QFETCH(int, radius);
        QFETCH(int, hardness);
        SharpenEditor e;
        EditorMaskControlFrame *frame = e.frame(e.show());
        QVERIFY(frame);
        frame->enableButton()->click();
        frame->modeButton(mode ? 3 : 0)->click();
        frame->sizeSlider()->setValue(20);
        frame->hardnessSlider()->setValue(50);
        EditorMaskItem *item = frame->maskItem();
        QCOMPARE(frame->processShortcut(key), answer);
        QCOMPARE(item->brushMode(), brushMode);
        QCOMPARE(frame->subtractButton()->isChecked(), brushMode == 1);
        QCOMPARE(item->brushRadius(), radius);
        QCOMPARE(item->brushHardness(), hardness);
        QCOMPARE(item->maskOn(), key == QKeySequence(Qt::Key_S));
        QCOMPARE(frame->showMaskButton()->isChecked(), item->maskOn());
    }

    // Fill leaves the brush to subtract, clear to add; invert follows the content.
    void fillAndClearChooseTheBrush()
    {
        SharpenEditor e;
        EditorMaskControlFrame *frame = e.frame(e.show());
        QVERIFY(frame);
        frame->enableButton()->click();
        frame->modeButton(3)->click();
        frame->fillButton()->click();
        QCOMPARE(frame->maskItem()->brushMode(), int(EditorMaskItem::MinusBrush));
        QVERIFY(frame->subtractButton()->isChecked());
        QCOMPARE(qAlpha(frame->maskItem()->bitmapImage().pixel(5, 5)), 255);
        frame->invertButton()->click();
        QCOMPARE(frame->maskItem()->brushMode(), int(EditorMaskItem::PlusBrush));
        QCOMPARE(qAlpha(frame->maskItem()->bitmapImage().pixel(5, 5)), 0);
        frame->fillButton()->click();
        frame->clearButton()->click();
        QCOMPARE(frame->maskItem()->brushMode(), int(EditorMaskItem::PlusBrush));
        QVERIFY(frame->addButton()->isChecked());
        QVERIFY(!frame->maskItem()->isModified());
    }

    // The enable text names the key while the pointer is away and says what the mask
    // does while it is over it.
    void enableTextUnderThePointer()
    {
        SharpenEditor e;
        EditorMaskControlFrame *frame = e.frame(e.show());
        QVERIFY(frame);
        CoIconButton *text = frame->enableTextButton();
        const QString away = text->text();
        QVERIFY(away.endsWith(Shortcut::tooltip(QKeySequence(Qt::Key_M)) + QStringLiteral("...")));
        QHoverEvent enter(QEvent::HoverEnter, QPointF(5, 5), QPointF(-1, -1));
        QCoreApplication::sendEvent(text, &enter);
        QVERIFY(text->text() != away);
        QVERIFY(!text->text().contains(Shortcut::tooltip(QKeySequence(Qt::Key_M))));
        QVERIFY(!text->text().startsWith(QStringLiteral("mask/")));
        QHoverEvent leave(QEvent::HoverLeave, QPointF(-1, -1), QPointF(5, 5));
        QCoreApplication::sendEvent(text, &leave);
        QCOMPARE(text->text(), away);
    }

    // Recent masks show two to a row, an odd last one beside a disabled filler; a
    // click loads that mask.
    void historyGrid()
    {
        SharpenEditor e;
        EditorMaskControlFrame *frame = e.frame(e.show());
        QVERIFY(frame);
        frame->enableButton()->click();
        frame->modeButton(3)->click();
        EditorMaskItem *item = frame->maskItem();
        QList<QImage> bitmaps;
        while (EditorMaskHistory::count() < 5) {
            QImage bitmap(240, 160, QImage::Format_Alpha8);
            bitmap.fill(0);
            QPainter(&bitmap).fillRect(QRect(EditorMaskHistory::count() * 30, 10, 20, 20), Qt::black);
            item->setBitmapImage(bitmap);
            bitmaps.prepend(item->bitmapImage().copy());
            frame->addMaskToHistory();
        }
        QCOMPARE(EditorMaskHistory::count(), 5);
        EditorMaskHistoryFrame history(item);
        auto *grid = qobject_cast<QGridLayout *>(history.layout());
        QVERIFY(grid);
        QCOMPARE(grid->rowCount(), 3);
        auto *filler = qobject_cast<CoIconButton *>(grid->itemAtPosition(2, 1)->widget());
        QVERIFY(filler && !filler->isEnabled());
        QVERIFY(grid->itemAtPosition(2, 0)->widget()->isEnabled());

        item->clearBrush();
        QSignalSpy selected(&history, &EditorMaskHistoryFrame::historySelected);
        qobject_cast<CoIconButton *>(grid->itemAtPosition(0, 1)->widget())->click();
        QCOMPARE(selected.count(), 1);
        QCOMPARE(item->bitmapImage(), bitmaps.at(1));
    }

    void cursorRing_data()
    {
        QTest::addColumn<int>("radius");
        QTest::addColumn<int>("hardness");
        QTest::addColumn<int>("ring");
        QTest::addColumn<int>("inner");
        QTest::newRow("small brush") << 3 << 100 << 5 << -1;
        QTest::newRow("hard") << 16 << 100 << 16 << -1;
        QTest::newRow("half") << 16 << 50 << 16 << 8;
        QTest::newRow("soft") << 16 << 0 << 16 << 0;
    }

    // The ring is never below 5 pixels; a second ring marks where a soft brush's core ends.
    void cursorRing()
    {
        QFETCH(int, radius);
        QFETCH(int, hardness);
        QFETCH(int, ring);
        QFETCH(int, inner);
        EditorMaskCursorItem item;
        item.setRadius(radius);
        item.setHardness(hardness);
        QCOMPARE(item.ringRadius(), ring);
        QCOMPARE(item.innerRingRadius(), inner);
        QCOMPARE(item.boundingRect(), QRectF(-(ring + 1), -(ring + 1), 2 * ring + 2, 2 * ring + 2));
        const QImage image = ringImage(&item);
        QVERIFY(paintedOnDiagonal(image, ring - 0.5));
        QCOMPARE(paintedOnDiagonal(image, 8), inner == 8);
        QVERIFY(!paintedOnDiagonal(image, 12));
        item.setIndicator(-1);
        QVERIFY(item.isMinusBadgeVisible());
        item.setIndicator(1);
        QVERIFY(!item.isMinusBadgeVisible());
    }

    // Sharpen applied through a mask painted on the canvas changes only the painted
    // pixels; undo, redo and a replay of its entry after two more edits give the
    // same picture.
    void sharpenThroughPaintedMask()
    {
        SharpenEditor e;
        EditorPropertyWidget *panel = e.show();
        EditorMaskControlFrame *frame = e.frame(panel);
        QVERIFY(frame);
        frame->enableButton()->click();
        e.area()->processShortcut(QKeySequence(Qt::Key_4));
        EditorMaskItem *item = frame->maskItem();
        QCOMPARE(item->mode(), int(EditorMaskItem::BrushMode));
        frame->hardnessSlider()->setValue(100);
        frame->sizeSlider()->setValue(10);

        // A stroke across the middle of the photo, at image rows 80.
        GraphicsView *view = e.area()->graphicsView();
        const QRectF rect = item->rect();
        const double k = 240 / rect.width();
        const auto at = [&](double x, double y) {
            return view->mapFromScene(rect.topLeft() + QPointF(x + 0.5, y + 0.5) / k);
        };
        QWidget *port = view->viewport();
        QTest::mousePress(port, Qt::LeftButton, Qt::NoModifier, at(60, 80));
        for (double x = 70; x <= 180; x += 10) {
            const QPoint p = at(x, 80);
            QMouseEvent move(QEvent::MouseMove, p, port->mapToGlobal(p), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QCoreApplication::sendEvent(port, &move);
        }
        QTest::mouseRelease(port, Qt::LeftButton, Qt::NoModifier, at(180, 80));
        QVERIFY(LvTest::waitFor([&] { return !item->isStroking() && !e.area()->isWaiting(); }));
        QVERIFY(qAlpha(item->bitmapImage().pixel(120, 80)) == 255);

        HistoryManager *history = e.area()->historyManager();
        const int index = history->currentIndex();
        panel->applyButton()->click();
        QVERIFY(LvTest::waitFor([&] { return !panel->isActive(); }, 20000));
        QVERIFY(e.settled());
        const QImage applied = argb(e.area()->qImage());
        const QImage original = argb(e.photo);
        int inside = 0;
        int outside = 0;
        for (int y = 0; y < 160; ++y) {
            for (int x = 0; x < 240; ++x) {
                const bool changed = applied.pixel(x, y) != original.pixel(x, y);
                if (x > 80 && x < 160 && std::abs(y - 80) <= 2)
                    inside += changed;
                else if (std::abs(y - 80) > 25 || x < 30 || x > 210)
                    outside += changed;
            }
        }
        QCOMPARE(outside, 0);
        QVERIFY2(inside > 100, qPrintable(QString::number(inside)));
        QVERIFY(!item->isVisible());
        QVERIFY(EditorMaskHistory::count() >= 1);

        history->undo();
        QVERIFY(e.settled());
        QCOMPARE(KernelHarness::firstDifference(argb(e.area()->qImage()), original), QString());
        history->redo();
        QVERIFY(e.settled());
        QCOMPARE(KernelHarness::firstDifference(argb(e.area()->qImage()), applied), QString());

        // Two more edits on top, then back to the masked entry.
        for (int i = 0; i < 2; ++i) {
            EditorPropertyWidget *again = e.show();
            QVERIFY(again);
            again->applyButton()->click();
            QVERIFY(LvTest::waitFor([&] { return !again->isActive(); }, 20000));
            QVERIFY(e.settled());
        }
        QCOMPARE(history->currentIndex(), index + 3);
        history->undo();
        QVERIFY(e.settled());
        history->undo();
        QVERIFY(e.settled());
        QCOMPARE(history->currentIndex(), index + 1);
        QCOMPARE(KernelHarness::firstDifference(argb(e.area()->qImage()), applied), QString());
    }
};

LV_TEST_CLASS(TstMaskControl)
#include "tst_maskcontrol.moc"
