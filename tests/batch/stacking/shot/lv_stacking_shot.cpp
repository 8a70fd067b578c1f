// The focus-stacking picker and result dialog on a real display (the test runs it
// under Xvfb), per theme: the viewer's Focus Stacking command over three generated
// shots, each sharp in one third; the picker with the second shot previewed, then
// the result dialog after the merge with the result selected. Saves the
// screenshots into the folder given as argument.
#include "WidgetGallery.h"

#include "../../../viewer/viewer/ViewerActionsDoubles.h"

#include "BatchFilenameListModel.h"
#include "BatchImageStacksDialog.h"
#include "BatchImageStacksPreviewFrame.h"
#include "BatchImageStacksProgressDialog.h"
#include "BatchModule.h"
#include "CoWaitingWidget.h"
#include "StackPicture.h"
#include "TestModal.h"
#include "ViewerActions.h"

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QVBoxLayout>
#include <cstdio>

namespace
{

using Gallery::settle;

const char *const kProgram = "lv_stacking_shot";

// Three views of one picture, each sharp in its own third and blurred elsewhere.
QStringList writeShots(const QTemporaryDir &folder)
{
    // 800 rows by 1200 columns, so each third is 400 columns wide. The fixed seed gives the same
    // picture on every run.
    const cv::Mat picture = StackPicture::texturedPicture(800, 1200, 7);
    cv::Mat blurred;
    cv::GaussianBlur(picture, blurred, cv::Size(0, 0), 4.0);
    QStringList files;
    for (int k = 0; k < 3; ++k) {
        // Each shot needs its own copy: a plain assignment would share the pixels of blurred, and
        // the sharp thirds would add up from shot to shot.
        cv::Mat shot = blurred.clone();
        // The end column is excluded, so k = 1 copies columns 400 to 799. The target is a view
        // into shot of the same size and type, so copyTo writes straight into the shot.
        picture.colRange(k * 400, (k + 1) * 400).copyTo(shot.colRange(k * 400, (k + 1) * 400));
        QImage image(shot.cols, shot.rows, QImage::Format_RGB888);
        for (int y = 0; y < shot.rows; ++y)
            for (int x = 0; x < shot.cols; ++x) {
                // OpenCV keeps the channels as blue, green, red, so index 2 is red.
                const cv::Vec3b p = shot.at<cv::Vec3b>(y, x);
                image.setPixel(x, y, qRgb(p[2], p[1], p[0]));
            }
        const QString path = folder.filePath(QStringLiteral("IMG_%1.jpg").arg(5101 + k));
        // The empty list reaches shootTheme as a size other than 3, which ends the theme with a
        // message.
        if (!image.save(path, "jpg", 92))
            return {};
        files << path;
    }
    return files;
}

// Returns the number of failures for one theme. It stops early only where the next steps would
// have nothing to work on, otherwise it counts the failure and goes on to the remaining pictures.
int shootTheme(const QString &out, const QString &theme)
{
    // Static, so the shots are written once and used again by later themes. The folder must come
    // before the list, whose initialiser writes into it, and it removes its files when the program
    // ends.
    static QTemporaryDir folder;
    static const QStringList files = writeShots(folder);
    if (files.size() != 3) {
        std::fprintf(stderr, "%s: cannot write the shots\n", kProgram);
        return 1;
    }

    QWidget window;
    window.setWindowTitle(QStringLiteral("LumivandraX"));
    window.setGeometry(20, 20, 1100, 760);
    Gallery::applyStyle(&window);
    auto *layout = new QVBoxLayout(&window);
    auto *picture = new QLabel(&window);
    picture->setPixmap(QPixmap::fromImage(Gallery::landscape(QSize(560, 380))));
    picture->setAlignment(Qt::AlignCenter);
    layout->addWidget(picture, 1);

    RecordingHandler handler;
    handler.selection = files;
    // Built after the window and the handler it is given pointers to, and so destroyed before
    // them.
    ViewerActions table({}, true, &window);
    table.setHandler(&handler);
    window.show();
    settle(300);

    int failures = 0;
    table.triggerAction(ViewerActions::FocusStacking);
    // Looks up the picker the command has just opened; a null result means that none is open under
    // this name.
    BatchImageStacksDialog *picker = BatchImageStacksDialog::openDialog(QStringLiteral("focus"));
    if (!picker) {
        std::fprintf(stderr, "%s: the Focus Stacking command opened no picker\n", kProgram);
        return 1;
    }
    Gallery::waitUntil([picker] { return !picker->waitingWidget()->isActive(); }, 30000);
    QTreeView *list = picker->listView();
    // visualRect gives viewport coordinates, so the click goes to the viewport and not to the view
    // itself. Row 1 is the second shot.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                      list->visualRect(list->model()->index(1, 0)).center());
    settle(400);
    if (picker->preview()->originalImage().isNull() || !picker->mergeButton()->isEnabled()) {
        std::fprintf(stderr, "%s: the picker shows no shot or cannot merge\n", kProgram);
        ++failures;
    }
    if (!Gallery::shoot(picker, QStringLiteral("%1/stackpicker_%2.png").arg(out, theme), kProgram))
        ++failures;

    bool resultShown = false;
    // Must be in place before the click on Merge, because the result dialog is handled during that
    // click and resultShown is read right after it.
    whenModal<BatchImageStacksProgressDialog>(
        [&](BatchImageStacksProgressDialog *dialog) {
            resultShown = Gallery::waitUntil([dialog] { return !dialog->result().isNull(); }, 60000);
            settle(500);
            // Rows 0 to 2 hold the three shots, so the result is row 3, and it has to be the
            // current row.
            if (!resultShown || dialog->listView()->currentIndex().row() != 3) {
                std::fprintf(stderr, "%s: the merge gave no result row\n", kProgram);
                ++failures;
            }
            if (!Gallery::shoot(dialog, QStringLiteral("%1/stackresult_%2.png").arg(out, theme), kProgram))
                ++failures;
            // Closes the dialog so that the click on Merge can return.
            dialog->reject();
        },
        30000);
    QTest::mouseClick(picker->mergeButton(), Qt::LeftButton);
    if (!resultShown) {
        std::fprintf(stderr, "%s: Merge opened no result dialog\n", kProgram);
        ++failures;
    }
    // Waits until the picker is gone; otherwise the next theme's lookup under the same name could
    // find this one.
    Gallery::waitUntil([] { return !BatchImageStacksDialog::openDialog(QStringLiteral("focus")); }, 5000);
    return failures;
}

} // namespace

int main(int argc, char **argv)
{
    BatchModule::registerModule();
    return Gallery::runThemeShots(argc, argv, kProgram, shootTheme);
}
