// Opens the magic colour tool and then the film grain tool (with its preset menu
// open) by their ids in the editor tab's property box on a real display (the test
// runs it under Xvfb), each beside its preview of a generated hazy photo. Saves two
// screenshots per theme into the folder given as argument.
#include "WidgetGallery.h"
#include "EditorShotWindow.h"

#include "CoSliderBox.h"
#include "EditorPropertyBox.h"
#include "EditorPropertyFilmGrain.h"
#include "EditorPropertyMagicColor.h"
#include "FilterWorkerRegistry.h"

#include <QAbstractButton>
#include <QMenu>
#include <QPainter>

#include <cstdio>

namespace {

using Gallery::settle;
const char kProgram[] = "lv_editor_grain_shot";

// The stand-in landscape under a pale veil, dull enough for magic colour to show.
QImage dullLandscape(const QSize &size)
{
    QImage photo = Gallery::landscape(size).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&photo);
    QLinearGradient veil(0, 0, 0, size.height());
    veil.setColorAt(0.0, QColor(220, 224, 228, 170));
    veil.setColorAt(1.0, QColor(60, 62, 66, 90));
    painter.fillRect(photo.rect(), veil);
    return photo;
}

// Waits until the tool shows a result of the last change.
bool waitForPreview(EditorPropertyWidget *tool, const char *key, int value)
{
    for (int i = 0; i < 300; ++i) {
        if (!tool->currentImage().isNull() && !tool->isTaskRunning() &&
            tool->lastActionProperty().value(QString::fromLatin1(key)).toInt() == value)
            return true;
        settle(50);
    }
    return false;
}

int shootTheme(const QString &out, const QString &theme)
{
    EditorPropertyWidget::setHistogramWorkerMaker(
        [] { return FilterWorkerRegistry::create(QStringLiteral("FilterHistogramWorker")); });
    EditorShotWindow editor(dullLandscape(QSize(2400, 1600)));
    QWidget &window = editor.window;
    EditorArea *area = editor.area;
    EditorPropertyBox *box = area->propertyBox();
    int failures = 0;

    box->showPropertyWidget(QStringLiteral("MagicColor"));
    auto *magic = qobject_cast<EditorPropertyMagicColor *>(box->currentWidget());
    if (!magic) {
        std::fprintf(stderr, "%s: no magic colour tool\n", kProgram);
        return 1;
    }
    if (!waitForPreview(magic, "amountDrk", 50))
        std::fprintf(stderr, "%s: magic colour did not open\n", kProgram);
    magic->darkBox()->setValue(70);
    if (!waitForPreview(magic, "amountDrk", 70) || magic->currentImage() == magic->sourceImage()) {
        std::fprintf(stderr, "%s: magic colour shows no result\n", kProgram);
        ++failures;
    }
    settle(400);
    if (!Gallery::shoot(&window, out + QStringLiteral("/editor-magiccolor-%1.png").arg(theme), kProgram))
        ++failures;
    box->hidePropertyWidget();
    settle(200);

    box->showPropertyWidget(QStringLiteral("FilmGrain"));
    auto *grain = qobject_cast<EditorPropertyFilmGrain *>(box->currentWidget());
    if (!grain) {
        std::fprintf(stderr, "%s: no film grain tool\n", kProgram);
        return failures + 1;
    }
    if (!waitForPreview(grain, "amount", 100))
        std::fprintf(stderr, "%s: film grain did not open\n", kProgram);
    grain->amountBox()->setValue(150);
    if (!waitForPreview(grain, "amount", 150) || grain->currentImage() == grain->sourceImage()) {
        std::fprintf(stderr, "%s: film grain shows no result\n", kProgram);
        ++failures;
    }
    settle(400);
    grain->presetButton()->click();
    settle(300);
    QMenu *menu = grain->presetMenu();
    if (!menu || !menu->isVisible()) {
        std::fprintf(stderr, "%s: the film grain tool opens no preset menu\n", kProgram);
        ++failures;
    }
    const QRect shotArea = menu ? window.frameGeometry().united(menu->frameGeometry()) : window.frameGeometry();
    if (!Gallery::shootArea(shotArea, out + QStringLiteral("/editor-filmgrain-%1.png").arg(theme), kProgram))
        ++failures;
    if (menu)
        menu->hide();
    box->hidePropertyWidget();
    settle(200);
    EditorPropertyWidget::setHistogramWorkerMaker(nullptr);
    return failures;
}

} // namespace

int main(int argc, char **argv)
{
    return Gallery::runThemeShots(argc, argv, kProgram, shootTheme);
}
