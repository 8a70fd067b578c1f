// Shows image objects on a real display (the test runs it under Xvfb on a
// 1280 x 860 screen): the editor's object mode with a photo inserted through the
// object dialog, clipped round with a drop shadow and shown on the image page;
// then the sticker picker opened by the Sticker button on its second category.
// Saves two screenshots per theme into the folder given as argument.
#include "EditorShotWindow.h"
#include "WidgetGallery.h"

#include "CoIconButton.h"
#include "EditorObjectControlItem.h"
#include "EditorObjectImageItem.h"
#include "EditorObjectImagePropFrame.h"
#include "EditorObjectMode.h"
#include "EditorObjectParamFrame.h"
#include "EditorObjectPropertyDialog.h"
#include "EditorObjectStickerListPopup.h"
#include "EditorTopFrame.h"

#include <QPainter>
#include <QTest>
#include <QTimer>

#include <cstdio>

namespace
{

using Gallery::settle;
const char kProgram[] = "lv_editor_images_shot";

// A portrait-like stand-in photo: a warm background with a figure of circles.
QImage shotPhoto()
{
    QImage photo(900, 700, QImage::Format_RGB32);
    QPainter p(&photo);
    QLinearGradient sky(0, 0, 0, 700);
    sky.setColorAt(0, QColor(250, 200, 140));
    sky.setColorAt(1, QColor(200, 90, 80));
    p.fillRect(photo.rect(), sky);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 50, 70));
    p.drawEllipse(QPointF(450, 300), 130, 150);
    p.drawEllipse(QPointF(450, 760), 300, 300);
    return photo;
}

CoIconButton *insertButton(EditorObjectMode *mode, const char *icon)
{
    for (CoIconButton *button : mode->insertButtons())
        if (button->iconName() == QLatin1String(icon) && !button->isHidden())
            return button;
    return nullptr;
}

int shootTheme(const QString &out, const QString &theme)
{
    EditorShotWindow editor(QSize(3000, 2000));
    int failures = 0;
    EditorTopFrame *top = editor.area->topFrame();
    top->setMode(EditorTopFrame::ObjectMode);
    auto *mode = qobject_cast<EditorObjectMode *>(top->currentModeFrame());
    if (!mode) {
        std::fprintf(stderr, "%s: the editor has no object mode\n", kProgram);
        return 1;
    }
    settle(300);
    CoIconButton *stickerButton = insertButton(mode, "object_sticker");
    if (!insertButton(mode, "object_image") || !stickerButton) {
        std::fprintf(stderr, "%s: the object mode offers no images or stickers\n", kProgram);
        return 1;
    }
    // A pasted photo goes through the dialog's image page.
    mode->addImage(shotPhoto(), true);
    settle(500);
    auto *dialog = qobject_cast<EditorObjectPropertyDialog *>(mode->existingPropertyDialog());
    if (!dialog) {
        std::fprintf(stderr, "%s: the pasted photo made no object dialog\n", kProgram);
        return 1;
    }
    EditorObjectControlItem *layer = mode->objectLayer();
    EditorObjectImagePropFrame *page = dialog->imagePropFrame();
    auto *photo = qobject_cast<EditorObjectImageItem *>(page->item());
    if (layer->selectedItemList().size() != 1 || !photo || photo != layer->selectedItemList().first()
        || !page->isVisible()) {
        std::fprintf(stderr, "%s: the new photo is not shown on the image page\n", kProgram);
        return 1;
    }
    photo->setRoundAmount(60);
    photo->setShadowMode(EditorObjectItem::DropShadow);
    photo->setDropShadowLength(40);
    photo->setDropShadowRadius(60);
    photo->setAngle(-8);
    page->setItem(photo);
    page->paramFrame()->setSelectedGroup(EditorObjectParamFrame::DropShadowGroup);
    settle(600);
    if (!Gallery::shoot(&editor.window, out + QStringLiteral("/editor-images-page-%1.png").arg(theme), kProgram))
        ++failures;

    // The picker runs its own loop until it closes: shoot it from inside.
    bool shown = false;
    QTimer::singleShot(800, [&] {
        EditorObjectStickerListPopup *picker = page->stickerPopup();
        if (picker && picker->isVisible()) {
            shown = true;
            auto *column = picker->categoryWidget();
            QTest::mouseClick(column, Qt::LeftButton, {}, column->cellRect(1).center());
            auto *list = picker->listWidget();
            if (!list->cells().isEmpty())
                QTest::mouseClick(list, Qt::LeftButton, {}, list->cells().first().cellRect.center());
            settle(1200);
            const QRect area = editor.window.frameGeometry().united(picker->frameGeometry());
            if (!Gallery::shootArea(area, out + QStringLiteral("/editor-images-stickers-%1.png").arg(theme), kProgram))
                ++failures;
            picker->reject();
        }
    });
    stickerButton->click();
    settle(300);
    if (!shown) {
        std::fprintf(stderr, "%s: the sticker picker did not open\n", kProgram);
        ++failures;
    }
    return failures;
}

} // namespace

int main(int argc, char **argv)
{
    EditorObjectMode::registerModule();
    return Gallery::runThemeShots(argc, argv, kProgram, shootTheme);
}
