// Opens the dehaze tool by its id in the editor tab's property box on a real
// display (the test runs it under Xvfb), with its "more" section expanded, beside
// its preview of a generated hazy photo and the source and result histograms.
// Saves one screenshot per theme into the folder given as argument.
#include "WidgetGallery.h"
#include "EditorShotWindow.h"

#include "CoSliderBox.h"
#include "EditorPropertyBox.h"
#include "EditorPropertyDehaze.h"
#include "FilterWorkerRegistry.h"
#include "HistogramFrame.h"

#include <QPainter>

#include <cstdio>

namespace {

using Gallery::settle;
const char kProgram[] = "lv_editor_dehaze_shot";

// The stand-in landscape under a pale veil that thickens toward the horizon.
QImage hazyLandscape(const QSize &size)
{
    QImage photo = Gallery::landscape(size).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&photo);
    QLinearGradient veil(0, 0, 0, size.height());
    veil.setColorAt(0.0, QColor(222, 226, 230, 200));
    veil.setColorAt(0.55, QColor(215, 220, 224, 150));
    veil.setColorAt(1.0, QColor(205, 210, 214, 90));
    painter.fillRect(photo.rect(), veil);
    return photo;
}

int shootTheme(const QString &out, const QString &theme)
{
    EditorPropertyWidget::setHistogramWorkerMaker(
        [] { return FilterWorkerRegistry::create(QStringLiteral("FilterHistogramWorker")); });
    EditorShotWindow editor(hazyLandscape(QSize(3000, 2000)));
    QWidget &window = editor.window;
    EditorArea *area = editor.area;

    int failures = 0;
    EditorPropertyBox *box = area->propertyBox();
    box->showPropertyWidget(QStringLiteral("Dehaze"));
    auto *tool = qobject_cast<EditorPropertyDehaze *>(box->currentWidget());
    if (!tool) {
        std::fprintf(stderr, "%s: no dehaze tool\n", kProgram);
        return 1;
    }
    tool->setMoreButtonChecked(true, 0);
    for (int i = 0; i < 200 && tool->currentImage().isNull(); ++i)
        settle(50);
    tool->amountBox()->setValue(80);
    for (int i = 0; i < 200 && tool->lastActionProperty().value(QStringLiteral("amount")).toInt() != 80; ++i)
        settle(50);
    settle(400);
    if (tool->currentImage().isNull() || !tool->toleranceBox()->isVisible() || !area->histogramFrame()->isVisible()) {
        std::fprintf(stderr, "%s: no preview, no tolerance row or no histogram\n", kProgram);
        ++failures;
    }
    if (!Gallery::shoot(&window, out + QStringLiteral("/editor-dehaze-%1.png").arg(theme), kProgram))
        ++failures;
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
