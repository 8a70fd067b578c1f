// The batch editor tab in the main window on a real display (the test runs it
// under Xvfb), per theme: empty, with its drop hint and the link that opens
// photos; then four photos in the strip, the crop and resize groups
// open, and a 6000 x 4000 photo previewed with the rule "longer" at 1600 px, so
// that the bar reads "6000 x 4000 ➔ 1600 x 1066". Saves the screenshots into the
// folder given as argument.
#include "BatchShot.h"

#include "BatchBottomFrame.h"
#include "BatchControlFrame.h"
#include "BatchControlGroupFrame.h"
#include "BatchModule.h"
#include "BatchWidget.h"
#include "BatchWidgetPrivate.h"
#include "CoIconButton.h"
#include "EditorWidget.h"
#include "GraphicsView.h"
#include "TnListModel.h"
#include "ViewerModule.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <cstdio>

namespace {

using Gallery::settle;

const char *const kProgram = "lv_batchtab_shot";

int shootTheme(const QString &out, const QString &theme)
{
    static QTemporaryDir folder;
    const struct
    {
        const char *name;
        QSize size;
    } photos[] = {{"DSC_6000.jpg", QSize(6000, 4000)},
                  {"DSC_6001.jpg", QSize(1800, 1200)},
                  {"DSC_6002.jpg", QSize(1200, 1600)},
                  {"DSC_6003.jpg", QSize(1600, 1000)}};
    QStringList files;
    for (const auto &photo : photos) {
        const QString path = folder.filePath(QString::fromLatin1(photo.name));
        if (!QFileInfo::exists(path) && !Gallery::landscape(photo.size).save(path, "jpg", 85)) {
            std::fprintf(stderr, "%s: cannot write the photo\n", kProgram);
            return 1;
        }
        files << path;
    }

    BatchShot::prepare(theme, folder.path());
    MainWindow window(false);
    BatchWidget *tab = BatchShot::showTab(window, QSize(1400, 900), kProgram);
    if (!tab)
        return 1;

    int failures = 0;
    settle(300);
    QLabel *hint = tab->graphicsView()->dropHintLabel();
    if (!hint || !hint->isVisible() || !hint->text().contains(QStringLiteral("lvq://open"))) {
        std::fprintf(stderr, "%s: the empty tab shows no hint with its link\n", kProgram);
        ++failures;
    }
    if (!Gallery::shoot(&window, QStringLiteral("%1/batchtab_empty_%2.png").arg(out, theme), kProgram))
        ++failures;

    BatchControlFrame *panel = tab->controlFrame();
    panel->setRefreshInterval(0);
    tab->loadFiles(files);
    if (!Gallery::waitUntil([&] { return tab->listModel()->rowCount() == 4; }, 5000)) {
        std::fprintf(stderr, "%s: the strip does not list the photos\n", kProgram);
        return 1;
    }
    panel->cropGroup()->titleButton()->click();
    panel->resizeGroup()->titleButton()->click();
    panel->findChild<QRadioButton *>(QStringLiteral("longerRadio"))->click();
    panel->findChild<QComboBox *>(QStringLiteral("longerCombo"))->lineEdit()->setText(QStringLiteral("1600"));

    const bool shown = Gallery::waitUntil(
        [&] {
            return tab->processing()->state() == BatchWidgetPrivate::State::Idle &&
                   tab->previewImage().size() == QSize(1600, 1066);
        },
        60000);
    const QString label = tab->bottomFrame()->sizeLabel()->text();
    if (!shown || label != QString::fromUtf8("6000 x 4000 \u2794 1600 x 1066")) {
        std::fprintf(stderr, "%s: the preview is not the resized photo (%s)\n", kProgram, qPrintable(label));
        ++failures;
    }
    // Thumbnails of the strip.
    settle(1500);
    if (!Gallery::shoot(&window, QStringLiteral("%1/batchtab_%2.png").arg(out, theme), kProgram))
        ++failures;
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
