// Opens the bokeh tool by its id in the editor tab's property box on a real
// display (the test runs it under Xvfb) over a night street of small coloured
// lights, chooses the star aperture and waits for its preview: the lights open
// into stars. Saves one screenshot per theme into the folder given as argument.
#include "WidgetGallery.h"
#include "EditorShotWindow.h"

#include "EditorPropertyBokeh.h"
#include "EditorPropertyBox.h"
#include "EditorPropertyFactory.h"

#include <QComboBox>
#include <QPainter>
#include <QRandomGenerator>

#include <cstdio>

namespace {

using Gallery::settle;
const char kProgram[] = "lv_editor_bokeh_shot";

// A dark blue night with rows of small warm and cold lights and a lit window band.
QImage nightPhoto(const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor(6, 8, 24));
    sky.setColorAt(1, QColor(24, 18, 30));
    painter.fillRect(image.rect(), sky);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(40, 30, 36));
    painter.drawRect(QRectF(0, size.height() * 0.62, size.width(), size.height() * 0.38));
    QRandomGenerator random(7);
    const QColor colours[] = {QColor(255, 214, 140), QColor(255, 246, 220), QColor(140, 200, 255),
                              QColor(255, 120, 90)};
    for (int i = 0; i < 90; ++i) {
        const double x = random.bounded(size.width());
        const double y = size.height() * (0.25 + 0.45 * random.bounded(1.0));
        painter.setBrush(colours[random.bounded(4)]);
        const double d = size.width() / 600.0 * (1 + random.bounded(3));
        painter.drawEllipse(QPointF(x, y), d, d);
    }
    return image;
}

int shootTheme(const QString &out, const QString &theme)
{
    EditorShotWindow editor(nightPhoto(QSize(1800, 1200)));
    EditorPropertyBox *box = editor.area->propertyBox();
    const QString tool = QStringLiteral("Bokeh");
    if (!EditorPropertyFactory::contains(tool)) {
        std::fprintf(stderr, "%s: no tool \"Bokeh\" in the registry\n", kProgram);
        return 1;
    }
    int failures = 0;
    box->showPropertyWidget(tool);
    auto *panel = qobject_cast<EditorPropertyBokeh *>(box->currentWidget());
    for (int i = 0; i < 600 && !(panel && !panel->currentImage().isNull()); ++i)
        settle(50);
    if (!panel || panel->currentImage().isNull()) {
        std::fprintf(stderr, "%s: the bokeh tool shows no preview\n", kProgram);
        return failures + 1;
    }
    const QImage first = panel->currentImage();
    panel->shapeBox()->setCurrentIndex(3);
    for (int i = 0; i < 600 && panel->currentImage() == first; ++i)
        settle(50);
    settle(400);
    if (panel->currentImage() == first || panel->shapeBox()->currentData().toString() != QLatin1String("star")) {
        std::fprintf(stderr, "%s: the star aperture shows no preview\n", kProgram);
        ++failures;
    }
    if (!Gallery::shoot(&editor.window, out + QStringLiteral("/editor-bokeh-%1.png").arg(theme), kProgram))
        ++failures;
    box->hidePropertyWidget();
    settle(200);
    return failures;
}

} // namespace

int main(int argc, char **argv)
{
    return Gallery::runThemeShots(argc, argv, kProgram, shootTheme);
}
