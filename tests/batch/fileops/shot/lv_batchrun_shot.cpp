// The batch commands on a real display (the test runs it under Xvfb), per theme:
// the viewer's context menu over a JPEG with the batch module registered, and the
// progress dialog's full log after a rotation over two photos and a video, which is
// refused. Saves the screenshots into the folder given as argument.
#include "WidgetGallery.h"

#include "../../../viewer/viewer/ViewerActionsDoubles.h"

#include "BatchModule.h"
#include "BatchProcessor.h"
#include "BatchRotateWorker.h"
#include "TestModal.h"
#include "ViewerActions.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <cstdio>

namespace {

using Gallery::settle;

// For each theme, shootTheme writes its input files, puts up a plain window with a ViewerActions
// table on it, and takes two screenshots, first of the context menu and then of the progress
// dialog. A double stands in as the table's handler and supplies the selection. Failures are
// counted and returned, so a failed menu shot does not keep the dialog from being tried. main
// registers the batch module before any of this, since the table is built inside shootTheme.
const char *const kProgram = "lv_batchrun_shot";

int shootTheme(const QString &out, const QString &theme)
{
    static QTemporaryDir folder;
    int failures = 0;
    QStringList files;
    for (const char *name : {"IMG_2041.jpg", "IMG_2042.jpg"}) {
        const QString photo = folder.filePath(QString::fromLatin1(name));
        // The folder outlives the call, but the photos are written again each time, so every theme
        // starts from unrotated ones.
        if (!Gallery::landscape(QSize(1200, 800)).save(photo, "jpg", 90)) {
            std::fprintf(stderr, "%s: cannot write the photo\n", kProgram);
            return 1;
        }
        files << photo;
    }
    const QString clip = folder.filePath(QStringLiteral("MVI_2043.mp4"));
    QFile clipFile(clip);
    if (!clipFile.open(QIODevice::WriteOnly) || clipFile.write(QByteArray(512, 'v')) != 512)
        return 1;
    clipFile.close();
    // The clip goes between the photos, so the run has to carry on after refusing it, and the
    // first file is still a photo for the menu.
    files.insert(1, clip);

    QWidget window;
    window.setWindowTitle(QStringLiteral("LumivandraX"));
    window.setGeometry(30, 30, 760, 560);
    Gallery::applyStyle(&window);
    auto *layout = new QVBoxLayout(&window);
    auto *picture = new QLabel(&window);
    picture->setPixmap(QPixmap::fromImage(Gallery::landscape(QSize(420, 280))));
    picture->setAlignment(Qt::AlignCenter);
    layout->addWidget(picture, 1);

    RecordingHandler handler;
    handler.selection = {files.first()};
    ViewerActions table({0, 1, 2, 3, 5, 6, 9}, false, &window);
    table.setHandler(&handler);
    FileItem item(files.first());
    item.hasExif = 1;
    item.rating = 3;
    item.flag = 1;
    window.show();
    settle(300);

    bool shot = false;
    whenPopup([&](QMenu *menu) {
        settle(400);
        // The menu is a window of its own and may reach beyond its parent, so the area joins both
        // rectangles and adds 2 pixels on each side.
        const QRect area = window.frameGeometry().united(menu->geometry()).adjusted(-2, -2, 2, 2);
        shot = Gallery::shootArea(area, QStringLiteral("%1/batchrun_menu_%2.png").arg(out, theme), kProgram);
    });
    table.showContextMenu(window.mapToGlobal(QPoint(300, 120)), 1, &item, true);
    // The flag stays false if no menu came up, so that counts as a failure too.
    failures += shot ? 0 : 1;

    // The guarded pointer turns null if the dialog is deleted while events run in the loop below.
    QPointer<BatchProcessor> dialog = new BatchProcessor(&window);
    Gallery::applyStyle(dialog);
    dialog->setData(new BatchRotateWorker, files, {}, {{"title", "Rotate"}, {"operation", "rotate90"}},
                    SaveLocationConfig(), SaveNameConfig(), SaveOptionConfig());
    dialog->start();
    QElapsedTimer clock;
    clock.start();
    // settle lets the run proceed between looks at the state. The loop gives up after 20 seconds,
    // so a stuck run cannot hang the program.
    while (dialog && dialog->state() != 3 && clock.elapsed() < 20000)
        settle(50);
    if (!dialog || dialog->state() != 3) {
        std::fprintf(stderr, "%s: the run did not finish\n", kProgram);
        return failures + 1;
    }
    settle(500);
    if (!Gallery::shoot(dialog, QStringLiteral("%1/batchrun_log_%2.png").arg(out, theme), kProgram))
        ++failures;
    dialog->close();
    return failures;
}

} // namespace

int main(int argc, char **argv)
{
    BatchModule::registerModule();
    return Gallery::runThemeShots(argc, argv, kProgram, shootTheme);
}
