// Saving every photo of the batch editor on a real display (the test runs it under
// Xvfb), per theme: three photos in the strip, the save dialog accepted with the
// bar's save button, and the progress dialog over the tab asking about a file that
// is already in the output folder, with its four choices. Saves the screenshots
// into the folder given as argument.
#include "BatchShot.h"

#include "BatchBottomFrame.h"
#include "BatchModule.h"
#include "BatchSaveDialog.h"
#include "BatchSaveProgressDialog.h"
#include "BatchWidget.h"
#include "BatchWidgetPrivate.h"
#include "CoIconButton.h"
#include "EditorWidget.h"
#include "SaveLocationConfig.h"
#include "SaveNameConfig.h"
#include "TestModal.h"
#include "ViewerModule.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

namespace {

using Gallery::settle;

const char *const kProgram = "lv_batchsave_shot";

int shootTheme(const QString &out, const QString &theme)
{
    static QTemporaryDir folder;
    const QString output = folder.filePath(QStringLiteral("Saved"));
    QDir().mkpath(output);
    QStringList files;
    for (const char *name : {"IMG_2201.jpg", "IMG_2202.jpg", "IMG_2203.jpg"}) {
        const QString path = folder.filePath(QLatin1String(name));
        if (!QFileInfo::exists(path) && !Gallery::landscape(QSize(1800, 1200)).save(path, "jpg", 88)) {
            std::fprintf(stderr, "%s: cannot write the photos\n", kProgram);
            return 1;
        }
        files << path;
    }
    // The first photo's name is taken in the output folder.
    QFile taken(output + QStringLiteral("/batch_IMG_2201.jpg"));
    if (!taken.open(QIODevice::WriteOnly) || taken.write("taken") != 5) {
        std::fprintf(stderr, "%s: cannot write the taken file\n", kProgram);
        return 1;
    }
    taken.close();

    BatchShot::prepare(theme, folder.path());
    SaveLocationConfig location;
    location.setConfigKey(QStringLiteral("Batch/Save"));
    location.type = SaveLocationConfig::CustomFolder;
    location.customFolder = output;
    location.save();
    SaveNameConfig name;
    name.setConfigKey(QStringLiteral("Batch/Save"));
    name.basicType = SaveNameConfig::Prefix;
    name.basicPrefix = QStringLiteral("batch_");
    name.save();

    MainWindow window(false);
    BatchWidget *tab = BatchShot::showTab(window, QSize(1400, 900), kProgram);
    if (!tab)
        return 1;
    tab->loadFiles(files);
    if (!Gallery::waitUntil([&] { return tab->processing()->state() == BatchWidgetPrivate::State::Idle &&
                                         !tab->previewImage().isNull(); },
                            60000)) {
        std::fprintf(stderr, "%s: the photo is not previewed\n", kProgram);
        return 1;
    }

    bool accepted = false;
    whenModal<BatchSaveDialog>([&accepted](BatchSaveDialog *dialog) {
        accepted = true;
        if (auto *box = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttons")))
            box->button(QDialogButtonBox::Ok)->click();
    });
    auto *save = tab->bottomFrame()->findChild<CoIconButton *>(QStringLiteral("saveButton"));
    if (!save || !save->isVisible() || !save->isEnabled()) {
        std::fprintf(stderr, "%s: the bar shows no usable save button\n", kProgram);
        return 1;
    }
    QTest::mouseClick(save, Qt::LeftButton);
    BatchSaveProgressDialog *dialog = tab->processing()->saveProgressDialog();
    auto *overwriteAll =
        dialog ? dialog->findChild<QPushButton *>(QStringLiteral("overwriteAllButton")) : nullptr;
    if (!accepted || !overwriteAll ||
        !Gallery::waitUntil([&] { return overwriteAll->isVisible(); }, 60000)) {
        std::fprintf(stderr, "%s: the run asks no question about the taken file\n", kProgram);
        return 1;
    }
    settle(800);
    int failures = Gallery::shoot(&window, QStringLiteral("%1/batchsave_%2.png").arg(out, theme), kProgram) ? 0 : 1;
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("cancelButton")), Qt::LeftButton);
    if (!Gallery::waitUntil([&] { return tab->processing()->mode() == BatchWidgetPrivate::Mode::Preview; }, 10000)) {
        std::fprintf(stderr, "%s: Cancel does not end the run\n", kProgram);
        ++failures;
    }
    return failures;
}

} // namespace

int main(int argc, char **argv)
{
    ViewerModule::registerModule();
    EditorWidget::registerTab();
    BatchModule::registerModule();
    return Gallery::runThemeShots(argc, argv, kProgram, shootTheme);
}
