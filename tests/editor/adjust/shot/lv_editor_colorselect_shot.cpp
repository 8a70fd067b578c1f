// Opens the colour emphasis tool from the basic mode's tool catalogue in the editor
// tab on a real display (the test runs it under Xvfb) and picks the sky of the
// photo on the canvas, then the reflection tool with a 30 % turn over a pattern
// background, each beside its preview. Saves one screenshot per tool and theme into
// the folder given as argument.
#include "WidgetGallery.h"
#include "EditorShotWindow.h"

#include "BackgroundBrushButton.h"
#include "CoBrush.h"
#include "CoBrushButton.h"
#include "CoIconButton.h"
#include "CoSliderBox.h"
#include "EditorArea.h"
#include "EditorBasicMode.h"
#include "EditorPropertyBox.h"
#include "EditorPropertyColorEmphasis.h"
#include "EditorPropertyReflection.h"
#include "EditorSideFrame.h"
#include "GraphicsImageCompareItem.h"
#include "GraphicsView.h"

#include <QTest>

#include <cstdio>

namespace {

using Gallery::settle;
const char kProgram[] = "lv_editor_colorselect_shot";

EditorPropertyWidget *openTool(EditorArea *area, const char *id)
{
    CoIconButton *button = area->sideFrame()->toolButton(QString::fromLatin1(id));
    if (!button || button->isHidden()) {
        std::fprintf(stderr, "%s: the catalogue does not offer \"%s\"\n", kProgram, id);
        return nullptr;
    }
    button->click();
    for (int i = 0; i < 200; ++i) {
        EditorPropertyWidget *widget = area->propertyBox()->currentWidget();
        if (widget && !widget->currentImage().isNull())
            return widget;
        settle(50);
    }
    std::fprintf(stderr, "%s: \"%s\" shows no preview\n", kProgram, id);
    return nullptr;
}

// A press on the canvas over the photo's point at fractions fx, fy of its size.
void pressOnPhoto(EditorArea *area, double fx, double fy)
{
    GraphicsImageCompareItem *item = area->previewItem();
    const QRectF r = item->boundingRect();
    const QPointF scene = item->mapToScene(QPointF(r.left() + r.width() * fx, r.top() + r.height() * fy));
    GraphicsView *view = area->graphicsView();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->mapFromScene(scene));
}

bool waitForRun(EditorPropertyWidget *widget, const QImage &before)
{
    for (int i = 0; i < 200; ++i) {
        if (widget->currentImage().cacheKey() != before.cacheKey() && !widget->isTaskRunning())
            return true;
        settle(50);
    }
    return false;
}

int shootTheme(const QString &out, const QString &theme)
{
    EditorBasicMode::registerModule();
    CoBrush::useShippedLibraries();
    EditorShotWindow editor(QSize(3000, 2000));
    EditorArea *area = editor.area;
    EditorPropertyBox *box = area->propertyBox();
    int failures = 0;

    if (auto *emphasis = qobject_cast<EditorPropertyColorEmphasis *>(openTool(area, "ColorEmphasis"))) {
        const QImage before = emphasis->currentImage();
        pressOnPhoto(area, 0.5, 0.15);
        if (!waitForRun(emphasis, before) || !emphasis->isPicked()) {
            std::fprintf(stderr, "%s: a press on the photo picks nothing\n", kProgram);
            ++failures;
        }
        settle(300);
        if (!Gallery::shoot(&editor.window, out + QStringLiteral("/editor-coloremphasis-%1.png").arg(theme),
                            kProgram))
            ++failures;
        box->hidePropertyWidget();
        settle(200);
    } else {
        ++failures;
    }

    if (auto *reflection = qobject_cast<EditorPropertyReflection *>(openTool(area, "Reflection"))) {
        CoBrush pattern(QColor(230, 160, 40), QString(), 255);
        pattern.setType(CoBrush::Pattern);
        pattern.setPattern(CoBrush::defaultPattern());
        BackgroundBrushButton *background = reflection->backgroundButton();
        background->setTransparent(false);
        background->setBrush(pattern);
        const QImage before = reflection->currentImage();
        reflection->perspectiveBox()->setValue(30);
        if (!waitForRun(reflection, before)
            || reflection->lastActionProperty().value(QStringLiteral("refPerspective")).toDouble() != 0.3) {
            std::fprintf(stderr, "%s: the turned reflection does not run\n", kProgram);
            ++failures;
        }
        settle(300);
        if (!Gallery::shoot(&editor.window, out + QStringLiteral("/editor-reflection-%1.png").arg(theme), kProgram))
            ++failures;
        box->hidePropertyWidget();
        settle(200);
    } else {
        ++failures;
    }
    return failures;
}

} // namespace

int main(int argc, char **argv)
{
    return Gallery::runThemeShots(argc, argv, kProgram, shootTheme);
}
