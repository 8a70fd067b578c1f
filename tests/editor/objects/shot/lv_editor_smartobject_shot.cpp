// Shows a smart object on a real display (the test runs it under Xvfb on a
// 1280 x 860 screen): the editor's object mode in developer testing mode, the
// teapot picked in the list that the smart button opens, turned a little, given a
// drop shadow, selected, with its page and generated controls in the property
// dialog. Saves one screenshot per theme into the folder given as argument.
#include "EditorShotWindow.h"
#include "WidgetGallery.h"

#include "CoIconButton.h"
#include "CoImageListWidget.h"
#include "CoImageListWidget_p.h"
#include "CoSettings.h"
#include "EditorObjectControlItem.h"
#include "EditorObjectMode.h"
#include "EditorObjectParamFrame.h"
#include "EditorObjectPropertyDialog.h"
#include "EditorObjectSmartItem.h"
#include "EditorObjectSmartListPopup.h"
#include "EditorObjectSmartPropFrame.h"
#include "EditorTopFrame.h"

#include <QTest>
#include <QTimer>

#include <cstdio>

namespace
{

using Gallery::settle;
const char kProgram[] = "lv_editor_smartobject_shot";

CoIconButton *smartShotButton(EditorObjectMode *mode)
{
    for (CoIconButton *button : mode->insertButtons())
        if (button->iconName() == QLatin1String("object_smart") && !button->isHidden())
            return button;
    return nullptr;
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
    CoIconButton *button = smartShotButton(mode);
    if (!button) {
        std::fprintf(stderr, "%s: the object mode offers no smart object\n", kProgram);
        return 1;
    }

    // The list opens in a loop of its own; the teapot is double-clicked there.
    bool picked = false;
    int shownTicks = 0;
    QTimer picker;
    picker.setInterval(50);
    QObject::connect(&picker, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<EditorObjectPropertyDialog *>(mode->existingPropertyDialog());
        EditorObjectSmartPropFrame *page = dialog ? qobject_cast<EditorObjectSmartPropFrame *>(
                                                        dialog->existingPropFrame(EditorObjectItem::SmartItemType))
                                                  : nullptr;
        EditorObjectSmartListPopup *popup = page ? page->listPopup() : nullptr;
        // A few ticks after it shows, so that its thumbnails are laid out.
        if (picked || !popup || !popup->isVisible() || ++shownTicks < 6)
            return;
        auto *cells = popup->list()->listWidget();
        for (const auto &cell : cells->cells) {
            if (cell.filePath.endsWith(QLatin1String("/Teapot-t.png"))) {
                picked = true;
                QTest::mouseDClick(cells, Qt::LeftButton, Qt::NoModifier, cell.hitRect.center());
                return;
            }
        }
    });
    picker.start();
    button->click();
    settle(500);
    picker.stop();

    auto *dialog = qobject_cast<EditorObjectPropertyDialog *>(mode->existingPropertyDialog());
    EditorObjectControlItem *layer = mode->objectLayer();
    const QList<EditorObjectItem *> selection = layer->selectedItemList();
    auto *smart = selection.size() == 1 ? qobject_cast<EditorObjectSmartItem *>(selection.first()) : nullptr;
    if (!picked || !dialog || !smart || !dialog->smartPropFrame()->isVisible()) {
        std::fprintf(stderr, "%s: the teapot is not shown on its page\n", kProgram);
        return 1;
    }
    EditorObjectSmartPropFrame *page = dialog->smartPropFrame();
    smart->setAngle(-8);
    smart->setShadowMode(EditorObjectItem::DropShadow);
    smart->setDropShadowLength(30);
    smart->setDropShadowRadius(20);
    page->setItem(smart);
    page->paramFrame()->setSelectedGroup(EditorObjectParamFrame::DropShadowGroup);
    layer->syncSelection();
    smart->sync();
    settle(800);
    int failures = 0;
    if (smart->renderedImage().isNull() || page->controlWidgets().isEmpty()) {
        std::fprintf(stderr, "%s: the teapot has no picture or no controls\n", kProgram);
        ++failures;
    }
    if (!Gallery::shoot(&editor.window, out + QStringLiteral("/editor-smartobject-%1.png").arg(theme), kProgram))
        ++failures;
    return failures;
}

} // namespace

int main(int argc, char **argv)
{
    CoSettings::setTesting(true);
    EditorObjectMode::registerModule();
    return Gallery::runThemeShots(argc, argv, kProgram, shootTheme);
}
