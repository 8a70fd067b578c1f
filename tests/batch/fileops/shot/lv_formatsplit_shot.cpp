// The format and split dialogs on a real display (the test runs it under Xvfb), per
// theme: both opened by the viewer's commands over two photos; the split dialog with
// the first photo previewed and its 3 x 2 grid drawn over it. Saves the screenshots
// into the folder given as argument.
#include "WidgetGallery.h"

#include "../../../viewer/viewer/ViewerActionsDoubles.h"

#include "BatchFormatDialog.h"
#include "BatchModule.h"
#include "BatchSplitDialog.h"
#include "BatchSplitGridItem.h"
#include "BatchSplitPreviewFrame.h"
#include "TestModal.h"
#include "ViewerActions.h"

#include <QLabel>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <cstdio>

namespace
{

using Gallery::settle;

// shootTheme sets up a window with a ViewerActions table whose handler reports two photos as
// selected, then triggers the format and split commands one after the other. Each dialog is modal,
// so its check, screenshot and closing happen in a callback that is registered before the command
// is triggered. Control returns to shootTheme once the callback has rejected the dialog. Failures
// add up over both dialogs and become the return value.
const char *const kProgram = "lv_formatsplit_shot";

int shootTheme(const QString &out, const QString &theme)
{
    static QTemporaryDir folder;
    QStringList files;
    const struct {
        const char *name;
        QSize size;
    } photos[] = { { "IMG_4101.jpg", QSize(3000, 2000) }, { "IMG_4102.jpg", QSize(2400, 1600) } };
    for (const auto &photo : photos) {
        const QString path = folder.filePath(QString::fromLatin1(photo.name));
        // The static folder is kept between themes and the dialogs are only rejected, so photos
        // that are already there are used again.
        if (!QFileInfo::exists(path) && !Gallery::landscape(photo.size).save(path, "jpg", 85)) {
            std::fprintf(stderr, "%s: cannot write the photo\n", kProgram);
            return 1;
        }
        files << path;
    }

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
    // Set only inside the callback, this tells a command that opened nothing from a dialog whose
    // screenshot failed.
    bool formatShown = false;
    whenModal<BatchFormatDialog>(
        [&](BatchFormatDialog *dialog) {
            formatShown = true;
            settle(400);
            if (!Gallery::shoot(dialog, QStringLiteral("%1/formatdialog_%2.png").arg(out, theme), kProgram))
                ++failures;
            dialog->reject();
        },
        20000);
    table.triggerAction(ViewerActions::ChangeFormat);
    if (!formatShown) {
        std::fprintf(stderr, "%s: the Change Format command opened no dialog\n", kProgram);
        ++failures;
    }

    bool splitShown = false;
    whenModal<BatchSplitDialog>(
        [&](BatchSplitDialog *dialog) {
            splitShown = true;
            auto *preview = dialog->findChild<BatchSplitPreviewFrame *>();
            // The photo may arrive after the dialog shows, so it is awaited for up to 15 seconds.
            // The outcome of the wait is judged by the null check further down.
            Gallery::waitUntil([preview] { return !preview->originalImage().isNull(); }, 15000);
            dialog->findChild<QSpinBox *>(QStringLiteral("columnsSpin"))->setValue(3);
            settle(400);
            // Only the inner lines count: 3 columns need 2 and 2 rows need 1, which makes 3.
            if (preview->originalImage().isNull() || preview->gridItem()->gridLines().size() != 3) {
                std::fprintf(stderr, "%s: the preview or its grid is missing\n", kProgram);
                ++failures;
            }
            if (!Gallery::shoot(dialog, QStringLiteral("%1/splitdialog_%2.png").arg(out, theme), kProgram))
                ++failures;
            // Without this the modal dialog would stay open and triggerAction would not return.
            dialog->reject();
        },
        20000);
    table.triggerAction(ViewerActions::Split);
    if (!splitShown) {
        std::fprintf(stderr, "%s: the Split command opened no dialog\n", kProgram);
        ++failures;
    }
    return failures;
}

} // namespace

// The module is registered before the first theme, because the commands are triggered from within
// shootTheme.
int main(int argc, char **argv)
{
    BatchModule::registerModule();
    return Gallery::runThemeShots(argc, argv, kProgram, shootTheme);
}
