// The lens-flare panel in an editor tab with the basic mode, over the bundled test
// light effects: its first render, hovering entries with fresh seeds and controls,
// the tint a description declares, reset, the light-profile layout values, and
// apply.
#include "EditorTabDoubles.h"

#include "CoColorButton.h"
#include "CoImageListWidget.h"
#include "CoImageListWidget_p.h"
#include "CoSliderBox.h"
#include "EditorBasicMode.h"
#include "EditorPointSelectItem.h"
#include "EditorPropertyBox.h"
#include "EditorPropertyFactory.h"
#include "EditorPropertyLensFlare.h"
#include "EditorToolContext.h"
#include "LensflareLists.h"
#include "HistoryManager.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFrame>
#include <QMouseEvent>
#include <QSet>

#include <memory>

using namespace EditorTest;

namespace {

QImage lensflarePanelPhoto(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(30 + x * 40 / w, 40, 70 + y * 50 / h));
    return image;
}

struct LensflarePanelEditor
{
    explicit LensflarePanelEditor(const QSize &size = QSize(600, 400))
    {
        EditorTopFrame::setModeFactory(EditorTopFrame::BasicMode, [](EditorArea *area, QWidget *parent) {
            return new EditorBasicMode(area, parent);
        });
        window = std::make_unique<Window>(QSize(1200, 800));
        photo = lensflarePanelPhoto(size.width(), size.height());
        window->open(photo);
    }
    ~LensflarePanelEditor()
    {
        window.reset();
        EditorTopFrame::setModeFactory(EditorTopFrame::BasicMode, nullptr);
    }
    EditorArea *area() const { return window->area(); }
    EditorPropertyLensFlare *open()
    {
        area()->propertyBox()->showPropertyWidget(QStringLiteral("LensFlare"));
        auto *panel = qobject_cast<EditorPropertyLensFlare *>(area()->propertyBox()->currentWidget());
        return panel && panel->isActive() ? panel : nullptr;
    }
    std::unique_ptr<Window> window;
    QImage photo;
};

bool lensflarePanelIdle(EditorPropertyLensFlare *panel)
{
    return LvTest::waitFor([&] { return !panel->currentImage().isNull() && !panel->isTaskRunning(); }, 20000);
}

QString lensflarePanelPath(EditorPropertyLensFlare *panel)
{
    return panel->lastActionProperty().parameters().value(QStringLiteral("path")).toString();
}

CoImageListWidgetPrivate::ListWidget *lensflarePanelCells(EditorPropertyLensFlare *panel)
{
    CoImageListWidgetPrivate::ListWidget *list = panel->list()->listWidget();
    LvTest::waitFor([list] { return list->cells.size() >= 4; }, 5000);
    return list;
}

void lensflarePanelHover(QWidget *list, QPoint at)
{
    QMouseEvent move(QEvent::MouseMove, at, list->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list, &move);
}

class TstLensflarePanel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(loadTexts()); }

    void opensOnTheFirstEffect()
    {
        LensflarePanelEditor e;
        QVERIFY(EditorPropertyFactory::contains(QStringLiteral("LensFlare")));
        QCOMPARE(EditorPropertyFactory::titleKey(QStringLiteral("LensFlare")), QStringLiteral("filter/lensflares"));
        EditorPropertyLensFlare *panel = e.open();
        QVERIFY(panel);
        QVERIFY(lensflarePanelIdle(panel));
        QVERIFY(lensflarePanelPath(panel).endsWith(QStringLiteral("/filter/lensflare/test/flare-sunrise.len")));
        const QVariantMap sent = panel->lastActionProperty().parameters();
        QCOMPARE(sent.value(QStringLiteral("seed")).toInt(), panel->seed());
        QCOMPARE(sent.value(QStringLiteral("edgeglare")).toDouble(), 100.0);
        QCOMPARE(sent.value(QStringLiteral("scale")).toDouble(), 100.0);
        QVERIFY(sent.contains(QStringLiteral("controlparameters")));
        QCOMPARE(panel->controls().size(), 3);
        QVERIFY(!panel->separator()->isHidden());
        QVERIFY(!panel->resetButton()->isEnabled());
        QVERIFY(panel->points()->scene());
        // The flare lights the photo.
        const QImage preview = panel->currentImage();
        QCOMPARE(preview.size(), e.photo.size());
        QVERIFY(preview != e.photo.convertToFormat(preview.format()));
    }

    void hoveringRendersEachWithAFreshSeed()
    {
        LensflarePanelEditor e;
        EditorPropertyLensFlare *panel = e.open();
        QVERIFY(panel && lensflarePanelIdle(panel));
        CoImageListWidgetPrivate::ListWidget *list = lensflarePanelCells(panel);
        QVERIFY(list->cells.size() >= 4);
        QList<int> seeds{panel->seed()};
        QStringList paths;
        for (int i : {1, 2, 3}) {
            QTest::qWait(5); // seeds are milliseconds
            lensflarePanelHover(list, list->cells.at(i).hitRect.center());
            const QString hovered = LensflareEngine::makeLenPath(panel->list()->filePath());
            QVERIFY(LvTest::waitFor([&] { return !panel->isTaskRunning() && lensflarePanelPath(panel) == hovered; }, 20000));
            paths << hovered;
            QVERIFY(!seeds.contains(panel->seed()));
            seeds << panel->seed();
        }
        QCOMPARE(QSet<QString>(paths.begin(), paths.end()).size(), 3);
        QVERIFY(paths.at(0).endsWith(QStringLiteral("glow-soft.len")));
        // The last one hovered shows its own controls: lamp-wall declares three.
        QCOMPARE(panel->controls().size(), 3);
    }

    void tintFromTheDescription()
    {
        LensflarePanelEditor e;
        EditorPropertyLensFlare *panel = e.open();
        QVERIFY(panel && lensflarePanelIdle(panel));
        QVERIFY(!panel->tint()->isChecked());
        const bool shown = panel->tintColor()->isVisible();
        CoImageListWidgetPrivate::ListWidget *list = lensflarePanelCells(panel);
        QVERIFY(list->cells.size() >= 4);
        // spectrum-rainbow: "$tint" 255,128,0.
        QTest::mouseClick(list, Qt::LeftButton, {}, list->cells.at(2).hitRect.center());
        QVERIFY(lensflarePanelIdle(panel));
        QVERIFY(panel->tint()->isChecked());
        QCOMPARE(panel->tintColor()->color(), QColor(255, 128, 0));
        QCOMPARE(panel->tintColor()->isVisible(), shown);
        // lamp-wall: "$tint" 255,128 keeps the colour.
        QTest::mouseClick(list, Qt::LeftButton, {}, list->cells.at(3).hitRect.center());
        QVERIFY(lensflarePanelIdle(panel));
        QVERIFY(lensflarePanelPath(panel).endsWith(QStringLiteral("lamp-wall.len")));
        QVERIFY(panel->tint()->isChecked());
        QCOMPARE(panel->tintColor()->color(), QColor(255, 128, 0));
        QCOMPARE(panel->tintColor()->isVisible(), shown);
        // glow-soft: no "$tint", off and white.
        QTest::mouseClick(list, Qt::LeftButton, {}, list->cells.at(1).hitRect.center());
        QVERIFY(lensflarePanelIdle(panel));
        QVERIFY(!panel->tint()->isChecked());
        QCOMPARE(panel->tintColor()->color(), QColor(Qt::white));
        QVERIFY(panel->separator()->isHidden());
    }

    void resetPutsItBack()
    {
        LensflarePanelEditor e;
        EditorPropertyLensFlare *panel = e.open();
        QVERIFY(panel && lensflarePanelIdle(panel));
        const QVariantMap points = panel->points()->parameters();
        panel->edgeGlare()->setValue(20);
        panel->scale()->setValue(300);
        QVERIFY(panel->resetButton()->isEnabled());
        QVERIFY(lensflarePanelIdle(panel));
        panel->tint()->click();
        QVERIFY(panel->tint()->isChecked());
        QVERIFY(!panel->tintColor()->isHidden());
        QTest::mouseClick(panel->resetButton(), Qt::LeftButton);
        QCOMPARE(panel->edgeGlare()->value(), 100.0);
        QCOMPARE(panel->scale()->value(), 100.0);
        QVERIFY(!panel->tint()->isChecked());
        QVERIFY(panel->tintColor()->isHidden());
        QCOMPARE(panel->points()->parameters(), points);
        QVERIFY(!panel->resetButton()->isEnabled());
    }

    void profileLayoutValues()
    {
        const QVariantMap out = EditorPropertyLensFlare::withProfileLayout(
            {{QStringLiteral("ies_number"), 2}, {QStringLiteral("ies_rotate"), true}, {QStringLiteral("x"), 1}});
        QCOMPARE(out.value(QStringLiteral("grouptype1")).toString(), QStringLiteral("pos_121"));
        QCOMPARE(out.value(QStringLiteral("grouptype2")).toString(), QStringLiteral("pos_221"));
        for (int i = 3; i <= 8; ++i)
            QCOMPARE(out.value(QStringLiteral("grouptype%1").arg(i)).toString(), QStringLiteral("none"));
        const QVariantMap three = EditorPropertyLensFlare::withProfileLayout({{QStringLiteral("ies_number"), 3}});
        QCOMPARE(three.value(QStringLiteral("grouptype3")).toString(), QStringLiteral("pos_33"));
        QVERIFY(!EditorPropertyLensFlare::withProfileLayout({{QStringLiteral("x"), 1}}).contains(QStringLiteral("grouptype1")));
    }

    void applyTakesThePreview()
    {
        LensflarePanelEditor e;
        EditorPropertyLensFlare *panel = e.open();
        QVERIFY(panel && lensflarePanelIdle(panel));
        const QImage preview = panel->currentImage();
        const int before = e.area()->historyManager()->undoCount();
        QTest::mouseClick(panel->applyButton(), Qt::LeftButton);
        QVERIFY(LvTest::waitFor([&] { return e.area()->historyManager()->undoCount() == before + 1; }, 20000));
        QVERIFY(!panel->isActive());
        QCOMPARE(EditorToolContext::of(e.area())->qImage().convertToFormat(preview.format()), preview);
    }
};

} // namespace

LV_TEST_CLASS(TstLensflarePanel)
#include "tst_lensflarepanel.moc"
