// Shows the healing brush on a real display (the test runs it under Xvfb): the
// brush mode in developer testing mode with the healing brush's controls beside a
// photo crossed by a dark wire, before and after one stroke of the pointer along
// the wire; saves both per theme into the folder given as argument.
#include "WidgetGallery.h"
#include "BrushShot.h"
#include "EditorShotWindow.h"

#include "CoIconButton.h"
#include "CoSettings.h"
#include "CoSliderBox.h"
#include "EditorBasicMode.h"
#include "EditorBrushControlItem.h"
#include "EditorBrushEngine.h"
#include "EditorBrushInpaint.h"
#include "EditorBrushMode.h"
#include "EditorBrushPropertyDialog.h"
#include "EditorImageItem.h"
#include "EditorTopFrame.h"

#include <QPainter>

#include <cstdio>

namespace {

using Gallery::settle;
const char kProgram[] = "lv_editor_healing_shot";

// The wire's ends in photo pixels.
const QPoint kWireFrom(120, 170);
const QPoint kWireTo(820, 250);

QImage healingShotPhoto()
{
    QImage photo = Gallery::landscape(QSize(1200, 800)).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&photo);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(35, 30, 30), 5, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(kWireFrom, kWireTo);
    return photo;
}

bool healingShot(QWidget &window, QWidget *dialog, const QString &file)
{
    settle(400);
    return Gallery::shootArea(window.frameGeometry().united(dialog->frameGeometry()), file, kProgram);
}

int shootTheme(const QString &out, const QString &theme)
{
    CoSettings::setTesting(true);
    EditorBasicMode::registerModule();
    EditorBrushMode::registerModule();
    EditorShotWindow editor(healingShotPhoto());
    QWidget &window = editor.window;
    EditorBrushMode *mode = nullptr;
    EditorBrushPropertyDialog *dialog = BrushShot::openDialog(editor, mode, kProgram);
    if (!dialog)
        return 1;
    CoIconButton *healing = dialog->brushButton(15);
    if (!healing) {
        std::fprintf(stderr, "%s: the healing brush is not in the list\n", kProgram);
        return 1;
    }
    healing->click();
    auto *layer = static_cast<EditorBrushControlItem *>(editor.area->brushControlItem());
    if (!qobject_cast<EditorBrushInpaint *>(layer->brush())) {
        std::fprintf(stderr, "%s: the healing brush did not become current\n", kProgram);
        return 1;
    }
    dialog->sizeSlider()->setValue(30);
    int failures = 0;
    if (!healingShot(window, dialog, out + QStringLiteral("/editor-healing-before-%1.png").arg(theme)))
        ++failures;

    const QImage before = editor.area->qImage();
    BrushShot::mouse(editor.area, mode, QEvent::GraphicsSceneMousePress, kWireFrom, Qt::LeftButton);
    for (int i = 0; i <= 20; ++i)
        BrushShot::mouse(editor.area, mode, QEvent::GraphicsSceneMouseMove, kWireFrom + (kWireTo - kWireFrom) * i / 20,
                         Qt::LeftButton);
    BrushShot::mouse(editor.area, mode, QEvent::GraphicsSceneMouseRelease, kWireTo, Qt::NoButton);
    Gallery::waitUntil([&] { return layer->brushEngine()->isIdle() && editor.area->qImage() != before; }, 60000);
    if (editor.area->qImage() == before) {
        std::fprintf(stderr, "%s: the stroke healed nothing\n", kProgram);
        ++failures;
    }
    // The wire's middle is gone: no pixel there as dark as the wire.
    const QPoint middle = (kWireFrom + kWireTo) / 2;
    const QImage after = editor.area->qImage();
    for (int dy = -3; dy <= 3; ++dy) {
        if (qGray(after.pixel(middle + QPoint(0, dy))) < 60) {
            std::fprintf(stderr, "%s: the wire is still there after the stroke\n", kProgram);
            ++failures;
            break;
        }
    }
    if (!healingShot(window, dialog, out + QStringLiteral("/editor-healing-%1.png").arg(theme)))
        ++failures;
    editor.area->topFrame()->setMode(EditorTopFrame::BasicMode);
    settle(200);
    CoSettings::setTesting(false);
    return failures;
}

} // namespace

int main(int argc, char **argv)
{
    return Gallery::runThemeShots(argc, argv, kProgram, shootTheme);
}
