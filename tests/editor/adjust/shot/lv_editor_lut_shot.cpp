// Opens the 3D LUT tool by its id in the editor tab's property box on a real
// display (the test runs it under Xvfb), drops a warm look file on it the way a
// file manager does (a local file URL) and saves one screenshot per theme with the
// look applied into the folder given as argument; then the same look as a grading
// program writes it, with a one-dimensional shaper and input ranges before the
// table, which must give the same picture.
#include "WidgetGallery.h"
#include "EditorShotWindow.h"

#include "CoWaitingWidget.h"
#include "EditorArea.h"
#include "EditorProperty3Dlut.h"
#include "EditorPropertyBox.h"
#include "EditorPropertyFactory.h"
#include "EditorWidget.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>
#include <QVBoxLayout>

#include <cstdio>

namespace {

using Gallery::settle;
const char kProgram[] = "lv_editor_lut_shot";

// A two-point cube table that warms the picture: red lifted, blue lowered.
bool writeWarmLook(const QString &path, bool shaper = false)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray text = shaper ? "LUT_1D_SIZE 3\nLUT_1D_INPUT_RANGE 0 1\nLUT_3D_SIZE 2\nLUT_3D_INPUT_RANGE 0 1\n"
                               "0 0 0\n0.5 0.5 0.5\n1 1 1\n"
                             : "LUT_3D_SIZE 2\n";
    for (int b = 0; b < 2; ++b) {
        for (int g = 0; g < 2; ++g) {
            for (int r = 0; r < 2; ++r)
                text += QByteArray::number(qMin(1.0, 0.08 + r * 0.97), 'f', 4) + ' '
                        + QByteArray::number(0.02 + g * 0.93, 'f', 4) + ' '
                        + QByteArray::number(b * 0.78, 'f', 4) + '\n';
        }
    }
    return file.write(text) == text.size();
}

int shootTheme(const QString &out, const QString &theme)
{
    QTemporaryDir dir;
    const QString look = dir.path() + QStringLiteral("/warm.cube");
    if (!dir.isValid() || !writeWarmLook(look)) {
        std::fprintf(stderr, "%s: cannot write the look file\n", kProgram);
        return 1;
    }
    EditorShotWindow editor(QSize(3000, 2000));
    QWidget &window = editor.window;
    EditorArea *area = editor.area;

    EditorPropertyBox *box = area->propertyBox();
    if (!EditorPropertyFactory::contains(QStringLiteral("3Dlut"))) {
        std::fprintf(stderr, "%s: no tool \"3Dlut\" in the registry\n", kProgram);
        return 1;
    }
    box->showPropertyWidget(QStringLiteral("3Dlut"));
    auto *tool = qobject_cast<EditorProperty3Dlut *>(box->currentWidget());
    for (int i = 0; i < 200 && !(tool && !tool->currentImage().isNull()); ++i)
        settle(50);
    if (!tool || tool->currentImage().isNull()) {
        std::fprintf(stderr, "%s: the tool shows no preview\n", kProgram);
        return 1;
    }
    settle(400);
    // Drops the file as a file manager does and waits for the new preview.
    auto apply = [tool](const QString &path) {
        const QImage before = tool->currentImage();
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        // Drops reach only an enabled panel: a panel busy with its first run waits.
        for (int i = 0; i < 100 && tool->lutPath() != path; ++i) {
            if (tool->isEnabled()) {
                // As a drag does: enter first, so that the panel is the drop target.
                QDragEnterEvent enter(tool->rect().center(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
                QCoreApplication::sendEvent(tool, &enter);
                QDropEvent drop(tool->rect().center(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
                QCoreApplication::sendEvent(tool, &drop);
            }
            settle(50);
        }
        for (int i = 0; i < 200 && tool->currentImage().cacheKey() == before.cacheKey(); ++i)
            settle(50);
        settle(400);
        if (tool->lutPath() != path || tool->currentImage().cacheKey() == before.cacheKey()) {
            std::fprintf(stderr, "%s: the dropped look was not applied (enabled %d)\n", kProgram, int(tool->isEnabled()));
            return false;
        }
        return true;
    };
    int failures = 0;
    if (!apply(look))
        ++failures;
    if (!Gallery::shoot(&window, out + QStringLiteral("/editor-3dlut-%1.png").arg(theme), kProgram))
        ++failures;
    const QImage warm = tool->currentImage();
    const QString graded = dir.path() + QStringLiteral("/graded.cube");
    if (!writeWarmLook(graded, true) || !apply(graded))
        ++failures;
    if (!Gallery::shoot(&window, out + QStringLiteral("/editor-3dlut-shaper-%1.png").arg(theme), kProgram))
        ++failures;
    // The identity shaper leaves the look as it was, within a level.
    const QImage shaped = tool->currentImage();
    int worst = shaped.size() == warm.size() ? 0 : 255;
    for (int y = 0; y < shaped.height() && worst <= 2; y += 7) {
        for (int x = 0; x < shaped.width(); x += 7) {
            const QRgb a = warm.pixel(x, y), b = shaped.pixel(x, y);
            worst = qMax(worst, qMax(qAbs(qRed(a) - qRed(b)), qMax(qAbs(qGreen(a) - qGreen(b)), qAbs(qBlue(a) - qBlue(b)))));
        }
    }
    if (worst > 2) {
        std::fprintf(stderr, "%s: the shaper form differs from the plain look by %d levels\n", kProgram, worst);
        ++failures;
    }
    box->hidePropertyWidget();
    settle(200);
    return failures;
}

} // namespace

int main(int argc, char **argv)
{
    return Gallery::runThemeShots(argc, argv, kProgram, shootTheme);
}
