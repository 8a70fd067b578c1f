// Opens the scan enhancement tool by its id in the editor tab's property box on a
// real display (the test runs it under Xvfb) over a photographed page (printed
// lines and a blue signature on paper lit unevenly, darker at one corner), and
// waits for the cleaned black-and-white page on the canvas. Saves one screenshot
// per theme into the folder given as argument.
#include "WidgetGallery.h"
#include "EditorShotWindow.h"

#include "CoSliderBox.h"
#include "EditorPropertyBox.h"
#include "EditorPropertyEnhanceScans.h"
#include "EditorPropertyFactory.h"

#include <QButtonGroup>
#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cstdio>

namespace {

using Gallery::settle;
const char kProgram[] = "lv_editor_scan_shot";

// A page photographed under a lamp: warm paper, a shadow toward the bottom left,
// lines of text and a signature.
QImage scanShotPage(const QSize &size)
{
    QImage page(size, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&page);
    QRadialGradient light(QPointF(size.width() * 0.75, size.height() * 0.2), size.width() * 1.1);
    light.setColorAt(0, QColor(236, 230, 214));
    light.setColorAt(0.6, QColor(196, 188, 170));
    light.setColorAt(1, QColor(120, 114, 102));
    p.fillRect(page.rect(), light);
    QFont font(QStringLiteral("DejaVu Serif"));
    font.setPixelSize(size.height() / 34);
    p.setFont(font);
    p.setPen(QColor(48, 44, 40));
    const QStringList lines{QStringLiteral("Minutes of the garden club, spring meeting"),
                            QStringLiteral("The members agreed to plant the east border"),
                            QStringLiteral("with lavender, sage and two rows of tulips."),
                            QStringLiteral("Seeds are to be ordered before the end of"),
                            QStringLiteral("the month; the treasurer reports a surplus"),
                            QStringLiteral("of forty-two pounds after the plant sale."),
                            QStringLiteral("The next meeting is on the first Tuesday.")};
    const int left = size.width() / 10;
    int y = size.height() / 6;
    font.setBold(true);
    for (const QString &line : lines) {
        p.drawText(left, y, line);
        y += size.height() / 16;
        font.setBold(false);
        p.setFont(font);
    }
    QPainterPath signature;
    const double sx = size.width() * 0.55;
    const double sy = size.height() * 0.72;
    signature.moveTo(sx, sy);
    signature.cubicTo(sx + 60, sy - 90, sx + 90, sy + 40, sx + 150, sy - 20);
    signature.cubicTo(sx + 190, sy - 70, sx + 210, sy + 30, sx + 300, sy - 10);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(30, 50, 150), size.height() / 260.0 + 1));
    p.drawPath(signature);
    return page;
}

int shootTheme(const QString &out, const QString &theme)
{
    EditorShotWindow editor(scanShotPage(QSize(1800, 1300)));
    EditorPropertyBox *box = editor.area->propertyBox();
    if (!EditorPropertyFactory::contains(QStringLiteral("EnhanceScans"))) {
        std::fprintf(stderr, "%s: no tool \"EnhanceScans\" in the registry\n", kProgram);
        return 1;
    }
    box->showPropertyWidget(QStringLiteral("EnhanceScans"));
    auto *panel = qobject_cast<EditorPropertyEnhanceScans *>(box->currentWidget());
    for (int i = 0; i < 300 && !(panel && !panel->currentImage().isNull()); ++i)
        settle(50);
    if (!panel || panel->currentImage().isNull()) {
        std::fprintf(stderr, "%s: the scan enhancement shows no preview\n", kProgram);
        return 1;
    }
    panel->strengthBox()->setValue(90);
    for (int i = 0; i < 300 && panel->lastActionProperty().value(QStringLiteral("strength")).toInt() != 90; ++i)
        settle(50);
    settle(400);
    int failures = 0;
    if (panel->typeGroup()->checkedId() != 1 || panel->radiusBox()->isHidden()) {
        std::fprintf(stderr, "%s: the black-and-white document is not chosen\n", kProgram);
        ++failures;
    }
    // The paper's darkest corner comes out light.
    const QImage shown = panel->currentImage();
    if (qRed(shown.pixel(5, shown.height() - 5)) < 200) {
        std::fprintf(stderr, "%s: the shadowed corner stays dark\n", kProgram);
        ++failures;
    }
    if (!Gallery::shoot(&editor.window, out + QStringLiteral("/editor-enhancescans-%1.png").arg(theme), kProgram))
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
