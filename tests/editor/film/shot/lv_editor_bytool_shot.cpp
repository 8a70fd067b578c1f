// Opens the paper tool and the overlay list tool by their ids in the editor tab's
// property box on a real display (the test runs it under Xvfb), as a caller that
// asks the box for a tool does: the paper tool with its first paper previewed, and
// the overlay list with three of the bundle's overlays dropped on it and the
// second row chosen. Saves one screenshot per tool and theme into the folder given
// as argument.
#include "WidgetGallery.h"
#include "EditorShotWindow.h"

#include "CoResource.h"
#include "EditorPropertyBox.h"
#include "EditorPropertyFactory.h"
#include "EditorPropertyOverlayTest.h"
#include "EditorPropertyPaper.h"

#include <QApplication>
#include <QComboBox>
#include <QListView>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include <cstdio>

namespace {

using Gallery::settle;
const char kProgram[] = "lv_editor_bytool_shot";

// Drops the files on the panel as a drag from the file manager does.
bool dropOn(QWidget *panel, const QStringList &paths)
{
    QMimeData data;
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls << QUrl::fromLocalFile(path);
    data.setUrls(urls);
    const QPoint at = panel->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(panel, &enter);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(panel, &drop);
    return enter.isAccepted() && drop.isAccepted();
}

int shootTheme(const QString &out, const QString &theme)
{
    EditorShotWindow editor(QSize(3000, 2000));
    EditorPropertyBox *box = editor.area->propertyBox();
    int failures = 0;
    for (const char *id : {"Paper", "Overlaytest"}) {
        const QString tool = QString::fromLatin1(id);
        if (!EditorPropertyFactory::contains(tool)) {
            std::fprintf(stderr, "%s: no tool \"%s\" in the registry\n", kProgram, id);
            ++failures;
            continue;
        }
        box->showPropertyWidget(tool);
        auto *panel = qobject_cast<EditorAdjustWidget *>(box->currentWidget());
        for (int i = 0; i < 200 && !(panel && !panel->currentImage().isNull()); ++i)
            settle(50);
        if (auto *paper = qobject_cast<EditorPropertyPaper *>(panel)) {
            if (paper->paperBox()->count() == 0) {
                std::fprintf(stderr, "%s: the paper tool lists no paper\n", kProgram);
                ++failures;
            }
        }
        if (auto *overlays = qobject_cast<EditorPropertyOverlayTest *>(panel)) {
            const QString folder = CoResource::path(QStringLiteral(":/res/overlay/overlay"));
            if (!dropOn(overlays, {folder + "/free/grain_a-01.png", folder + "/free/light_a-01.png",
                                   folder + "/free/frame_a-01.png"})
                || overlays->entries().size() != 3) {
                std::fprintf(stderr, "%s: the overlay list took no drop\n", kProgram);
                ++failures;
            } else {
                QListView *list = overlays->listView();
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                                  list->visualRect(list->model()->index(1, 0)).center());
            }
            settle(300);
            for (int i = 0; i < 200 && overlays->isTaskRunning(); ++i)
                settle(50);
        }
        settle(600);
        if (!panel || panel->currentImage().isNull()) {
            std::fprintf(stderr, "%s: \"%s\" shows no preview\n", kProgram, id);
            ++failures;
        }
        if (!Gallery::shoot(&editor.window, out + QStringLiteral("/editor-%1-%2.png").arg(tool.toLower(), theme),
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
