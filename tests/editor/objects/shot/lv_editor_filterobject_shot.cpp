// Shows a filter object on a real display (the test runs it under Xvfb on a
// 1280 x 860 screen): the editor's object mode with a mosaic object made through
// the Filter button's popup, cut to an ellipse, with a drop shadow, moved over the
// sun and the hill's edge, and the object dialog showing the filter page. Saves one
// screenshot per theme into the folder given as argument.
#include "EditorShotWindow.h"
#include "WidgetGallery.h"

#include "CoIconButton.h"
#include "CoPopup.h"
#include "EditorObjectControlItem.h"
#include "EditorObjectFilterItem.h"
#include "EditorObjectFilterPropFrame.h"
#include "EditorObjectMode.h"
#include "EditorObjectParamFrame.h"
#include "EditorObjectPropertyDialog.h"
#include "EditorObjectRubberBand.h"
#include "EditorTopFrame.h"

#include <QApplication>
#include <QCheckBox>
#include <QTest>
#include <QTimer>

#include <cstdio>

namespace
{

using Gallery::settle;
const char kProgram[] = "lv_editor_filterobject_shot";

// Clicks the effect's button once the Filter button's popup is up.
void pickFilterEffect(const QString &id)
{
    auto *timer = new QTimer(qApp);
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, id] {
        auto *popup = qobject_cast<CoPopup *>(QApplication::activePopupWidget());
        if (!popup)
            return;
        timer->stop();
        timer->deleteLater();
        for (CoIconButton *button : popup->findChildren<CoIconButton *>())
            if (button->property("_cmd").toString() == id)
                QTest::mouseClick(button, Qt::LeftButton);
    });
    timer->start();
}

int shootTheme(const QString &out, const QString &theme)
{
    EditorShotWindow editor(QSize(3000, 2000));
    EditorTopFrame *top = editor.area->topFrame();
    top->setMode(EditorTopFrame::ObjectMode);
    auto *mode = qobject_cast<EditorObjectMode *>(top->currentModeFrame());
    if (!mode) {
        std::fprintf(stderr, "%s: the editor has no object mode\n", kProgram);
        return 1;
    }
    settle(300);
    CoIconButton *filterButton = nullptr;
    for (CoIconButton *button : mode->insertButtons())
        if (button->iconName() == QLatin1String("object_mosaic") && !button->isHidden())
            filterButton = button;
    if (!filterButton) {
        std::fprintf(stderr, "%s: the object mode offers no filter objects\n", kProgram);
        return 1;
    }
    pickFilterEffect(QStringLiteral("mosaic"));
    filterButton->click();
    settle(500);
    auto *dialog = qobject_cast<EditorObjectPropertyDialog *>(mode->existingPropertyDialog());
    EditorObjectControlItem *layer = mode->objectLayer();
    auto *item = layer && layer->selectedItemList().size() == 1
        ? qobject_cast<EditorObjectFilterItem *>(layer->selectedItemList().first())
        : nullptr;
    if (!dialog || !item || !dialog->isVisible()) {
        std::fprintf(stderr, "%s: the new filter object is not shown in the dialog\n", kProgram);
        return 1;
    }
    int failures = 0;
    EditorObjectFilterPropFrame *page = dialog->filterPropFrame();
    QTest::mouseClick(page->ellipseCheckBox(), Qt::LeftButton, {}, QPoint(5, page->ellipseCheckBox()->height() / 2));
    QCheckBox *shadow = page->paramFrame()->group(EditorObjectParamFrame::DropShadowGroup)->checkBox();
    QTest::mouseClick(shadow, Qt::LeftButton, {}, QPoint(5, shadow->height() / 2));
    page->paramFrame()->setSelectedGroup(EditorObjectParamFrame::DropShadowGroup);
    item->setRect(QRectF(-420, -420, 840, 840));
    item->setPos(520, 40);
    item->setDropShadowLength(30);
    layer->rubberBand()->selectItems({ item });
    page->setItem(item);
    item->sync();
    settle(600);
    if (item->filterType() != QLatin1String("mosaic") || item->filterShape() != QLatin1String("ellipse")
        || item->shadowMode() != EditorObjectItem::DropShadow || item->renderedImage().isNull()) {
        std::fprintf(stderr, "%s: the filter page did not style the object\n", kProgram);
        ++failures;
    }
    if (!Gallery::shoot(&editor.window, out + QStringLiteral("/editor-filterobject-%1.png").arg(theme), kProgram))
        ++failures;
    return failures;
}

} // namespace

int main(int argc, char **argv)
{
    EditorObjectMode::registerModule();
    return Gallery::runThemeShots(argc, argv, kProgram, shootTheme);
}
