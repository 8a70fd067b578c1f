// The resize dialog on a real display (the test runs it under Xvfb), per theme:
// opened by the viewer's Resize command over three photos, with the rule "longer"
// at 1600 px, so that the list shows the new size of each (the small photo keeps
// its own). Saves the screenshots into the folder given as argument.
#include "WidgetGallery.h"

#include "../../../viewer/viewer/ViewerActionsDoubles.h"

#include "BatchModule.h"
#include "BatchResizeDialog.h"
#include "CoConfig.h"
#include "TestModal.h"
#include "ViewerActions.h"

#include <QAbstractItemModel>
#include <QLabel>
#include <QTemporaryDir>
#include <QTreeView>
#include <QVBoxLayout>
#include <cstdio>

namespace {

using Gallery::settle;

// shootTheme stores the resize rule in the configuration, selects three photos through the handler
// double and triggers the viewer's resize command. A callback registered beforehand checks the
// list in the modal dialog, takes the screenshot and rejects the dialog, which lets the command
// return. A wrong list is counted as a failure but the screenshot is still taken, so the picture
// shows what went wrong.
const char *const kProgram = "lv_resizedialog_shot";

int shootTheme(const QString &out, const QString &theme)
{
    static QTemporaryDir folder;
    QStringList files;
    const struct
    {
        const char *name;
        QSize size;
    } photos[] = {{"IMG_3101.jpg", QSize(4032, 3024)}, {"IMG_3102.jpg", QSize(3000, 4000)}, {"IMG_3103.jpg", QSize(1200, 800)}};
    for (const auto &photo : photos) {
        const QString path = folder.filePath(QString::fromLatin1(photo.name));
        if (!QFileInfo::exists(path) && !Gallery::landscape(photo.size).save(path, "jpg", 80)) {
            std::fprintf(stderr, "%s: cannot write the photo\n", kProgram);
            return 1;
        }
        files << path;
    }
    // The rule has to be stored before the command opens the dialog, since nothing in the callback
    // sets it.
    CoConfig::setValue(QStringLiteral("Viewer/Resize"),
                       QVariantMap{{QStringLiteral("axis"), QStringLiteral("longer")}, {QStringLiteral("longer"), 1600}});

    QWidget window;
    window.setWindowTitle(QStringLiteral("LumivandraX"));
    window.setGeometry(20, 20, 1000, 720);
    Gallery::applyStyle(&window);
    auto *layout = new QVBoxLayout(&window);
    auto *picture = new QLabel(&window);
    picture->setPixmap(QPixmap::fromImage(Gallery::landscape(QSize(560, 380))));
    picture->setAlignment(Qt::AlignCenter);
    layout->addWidget(picture, 1);

    RecordingHandler handler;
    handler.selection = files;
    ViewerActions table({}, true, &window);
    table.setHandler(&handler);
    window.show();
    settle(300);

    int failures = 0;
    bool shown = false;
    whenModal<BatchResizeDialog>(
        [&](BatchResizeDialog *dialog) {
            shown = true;
            settle(600);
            const QAbstractItemModel *model = dialog->findChild<QTreeView *>()->model();
            // Column 1 holds the new size. For row 0, 3024 * 1600 / 4032 gives the expected height
            // of 1200.
            if (model->rowCount() != 3 || model->index(0, 1).data().toString() != QLatin1String("1600 x 1200")) {
                std::fprintf(stderr, "%s: the list does not show the new sizes\n", kProgram);
                ++failures;
            }
            if (!Gallery::shoot(dialog, QStringLiteral("%1/resizedialog_%2.png").arg(out, theme), kProgram))
                ++failures;
            dialog->reject();
        },
        20000);
    table.triggerAction(ViewerActions::Resize);
    // A dialog that never opened would leave the failure count at 0, so it is counted here.
    if (!shown) {
        std::fprintf(stderr, "%s: the Resize command opened no dialog\n", kProgram);
        ++failures;
    }
    return failures;
}

} // namespace

// Registration precedes the theme runs, in which the resize command is triggered.
int main(int argc, char **argv)
{
    BatchModule::registerModule();
    return Gallery::runThemeShots(argc, argv, kProgram, shootTheme);
}
