// Opens the chroma key tool by its id in the editor tab on a real display (the test
// runs it under Xvfb) over a photo of a red disc on a green backdrop, picks the
// backdrop with a click on the canvas and waits for the keyed preview; then the
// catalogue's colour replacement tool, with a click on the red disc. Saves one
// screenshot per tool and theme into the folder given as argument.
#include "WidgetGallery.h"
#include "EditorShotWindow.h"

#include "EditorKeyColorWidget.h"
#include "EditorPropertyBox.h"
#include "EditorPropertyFactory.h"
#include "FilterProcessor.h"
#include "GraphicsImageCompareItem.h"
#include "GraphicsView.h"

#include <QPainter>
#include <QTest>

#include <cstdio>

namespace {

using Gallery::settle;
const char kProgram[] = "lv_editor_chromakey_shot";

QImage keyShotPhoto()
{
    QImage photo(1200, 800, QImage::Format_ARGB32_Premultiplied);
    photo.fill(QColor(30, 200, 60));
    QPainter painter(&photo);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(220, 30, 40));
    painter.drawEllipse(QPointF(600, 420), 260, 260);
    painter.setBrush(QColor(250, 200, 60));
    painter.drawEllipse(QPointF(600, 420), 90, 90);
    return photo;
}

QPoint keyShotViewPoint(EditorArea *area, const QSize &photo, const QPoint &pixel)
{
    GraphicsImageCompareItem *item = area->previewItem();
    const QRectF r = item->boundingRect();
    const QPointF local(r.left() + (pixel.x() + 0.5) * r.width() / photo.width(),
                        r.top() + (pixel.y() + 0.5) * r.height() / photo.height());
    return area->graphicsView()->mapFromScene(item->mapToScene(local));
}

int shootTheme(const QString &out, const QString &theme)
{
    const QImage photo = keyShotPhoto();
    EditorShotWindow editor(photo);
    EditorPropertyBox *box = editor.area->propertyBox();
    int failures = 0;
    const struct
    {
        const char *id;
        QPoint pixel;
    } tools[] = {{"Chromakey", QPoint(100, 100)}, {"HueReplacement", QPoint(600, 250)}};
    for (const auto &tool : tools) {
        const QString id = QString::fromLatin1(tool.id);
        if (!EditorPropertyFactory::contains(id)) {
            std::fprintf(stderr, "%s: no tool \"%s\" in the registry\n", kProgram, tool.id);
            ++failures;
            continue;
        }
        box->showPropertyWidget(id);
        auto *panel = qobject_cast<EditorKeyColorWidget *>(box->currentWidget());
        for (int i = 0; i < 200 && !(panel && !panel->currentImage().isNull()); ++i)
            settle(50);
        settle(400);
        if (!panel) {
            std::fprintf(stderr, "%s: \"%s\" opens no key colour panel\n", kProgram, tool.id);
            ++failures;
            continue;
        }
        int finished = 0;
        QObject::connect(panel->filterProcessor(), &FilterProcessor::processFinished, [&finished] { ++finished; });
        QTest::mouseClick(editor.area->graphicsView()->viewport(), Qt::LeftButton, Qt::NoModifier,
                          keyShotViewPoint(editor.area, photo.size(), tool.pixel));
        for (int i = 0; i < 200 && finished == 0; ++i)
            settle(50);
        settle(400);
        if (finished == 0 || !panel->isPicked() || panel->currentImage() == photo) {
            std::fprintf(stderr, "%s: \"%s\" shows no result of the pick\n", kProgram, tool.id);
            ++failures;
        }
        if (!Gallery::shoot(&editor.window, out + QStringLiteral("/editor-%1-%2.png").arg(id.toLower(), theme),
                            kProgram))
            ++failures;
        box->hidePropertyWidget();
        settle(200);
    }
    return failures;
}

} // namespace

int main(int argc, char **argv)
{
    return Gallery::runThemeShots(argc, argv, kProgram, shootTheme);
}
