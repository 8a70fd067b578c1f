// Opens the 3D LUT tool by its id in the editor tab's property box on a real
// display (the test runs it under Xvfb), drops a warm look file on it the way a
// file manager does (a local file URL) and saves one screenshot per theme with the
// look applied into the folder given as argument.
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
bool writeWarmLook(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray text = "LUT_3D_SIZE 2\n";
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
    const QImage before = tool->currentImage();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(look)});
    // Drops reach only an enabled panel: a panel busy with its first run waits.
    for (int i = 0; i < 100 && tool->lutPath().isEmpty(); ++i) {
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
    int failures = 0;
    if (tool->lutPath() != look || tool->currentImage().cacheKey() == before.cacheKey()) {
        std::fprintf(stderr, "%s: the dropped look was not applied (enabled %d)\n", kProgram, int(tool->isEnabled()));
        ++failures;
    }
    if (!Gallery::shoot(&window, out + QStringLiteral("/editor-3dlut-%1.png").arg(theme), kProgram))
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
