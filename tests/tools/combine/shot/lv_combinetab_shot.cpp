// The Combine tab in the main window on a real display (the test runs it under
// Xvfb), per theme: six photos as a three-column tile grid with file-name titles,
// one photo selected and the side panel showing the title section. Saves the
// screenshots into the folder given as argument.
#include "WidgetGallery.h"

#include "CoConfig.h"
#include "CoSliderBox.h"
#include "CombineControlFrame.h"
#include "CombineGraphicsItem.h"
#include "CombineListModel.h"
#include "CombineWidget.h"
#include "EditorWidget.h"
#include "HIconListView.h"
#include "MainWindow.h"
#include "PathHistory.h"
#include "ToolsModule.h"
#include "ViewerModule.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTemporaryDir>
#include <cstdio>

namespace {

using Gallery::settle;

// Drives the real main window once per theme and returns the number of failed checks, so zero
// means success. It writes six photos, stores the settings a window reads at start, then loads the
// photos and works the panel's own controls. Before the shot it compares the selected title and
// the picture size with known values, so that a wrong layout fails even though an image is still
// saved. Settings have to be stored before the window is built, and tabs registered before that.
const char *const kProgram = "lv_combinetab_shot";

int shootTheme(const QString &out, const QString &theme)
{
    // Static, so the photos are written on the first call and found again by the exists check for
    // later themes.
    static QTemporaryDir folder;
    const QSize sizes[] = {QSize(1600, 1200), QSize(1200, 1600), QSize(1600, 1000),
                           QSize(1500, 1500), QSize(1800, 1200), QSize(1000, 1400)};
    QStringList files;
    for (int i = 0; i < 6; ++i) {
        // Gives IMG_4100.jpg to IMG_4105.jpg; the title check below relies on this numbering.
        const QString path = folder.filePath(QStringLiteral("IMG_%1.jpg").arg(4100 + i));
        if (!QFileInfo::exists(path) && !Gallery::landscape(sizes[i]).save(path, "jpg", 85)) {
            std::fprintf(stderr, "%s: cannot write the photo\n", kProgram);
            return 1;
        }
        files << path;
    }

    CoConfig::setValue(QStringLiteral("System/Theme"), theme);
    CoConfig::setValue(QStringLiteral("Update/BuildNumber"), QStringLiteral("293"));
    CoConfig::setValue(QStringLiteral("MainWindow/LastTab"), QStringLiteral("combine"));
    CoConfig::setValue(QStringLiteral("MainWindow/Geometry"), QByteArray());
    // The clicks below toggle and set stored options. Without this reset the second theme would
    // start with titles already on, and the click on titleCheck would turn them off.
    CoConfig::deleteCategory(QStringLiteral("Combine"));
    PathHistory location;
    location.changePath(FS::PathInfo::fromPath(folder.path()));
    CoConfig::setValue(QStringLiteral("ExplorerWidget/Location"), location.save());

    MainWindow window(false);
    window.resize(1500, 950);
    window.show();
    settle(500);
    window.showTab(QStringLiteral("combine"));
    auto *tab = qobject_cast<CombineWidget *>(window.tabs().value(QStringLiteral("combine")));
    if (!tab || window.currentTab() != QLatin1String("combine") || !tab->isVisible()) {
        std::fprintf(stderr, "%s: the main window shows no combine tab\n", kProgram);
        return 1;
    }

    int failures = 0;
    tab->loadFiles(files);
    // The files are read off the window's thread.
    Gallery::waitUntil([&] { return tab->listModel()->rowCount() == 6; }, 30000);
    tab->findChild<QAbstractButton *>(QStringLiteral("tileButton"))->click();
    auto *columns = tab->findChild<QComboBox *>(QStringLiteral("columnCombo"));
    // Entries count from one column, so index 2 means three columns.
    columns->setCurrentIndex(2);
    tab->findChild<CoSliderBox *>(QStringLiteral("marginBox"))->setValue(20);
    tab->findChild<CoSliderBox *>(QStringLiteral("spacingBox"))->setValue(12);
    tab->findChild<CoSliderBox *>(QStringLiteral("roundBox"))->setValue(6);
    tab->findChild<QCheckBox *>(QStringLiteral("titleCheck"))->click();
    QItemSelectionModel *selection = tab->listView()->selectionModel();
    // Row 4 is the fifth photo, 4100 + 4, hence the expected title IMG_4104 without its extension.
    selection->setCurrentIndex(tab->listModel()->index(4, 0), QItemSelectionModel::ClearAndSelect);
    auto *title = tab->findChild<QLineEdit *>(QStringLiteral("titleEdit"));
    if (tab->listModel()->rowCount() != 6 || !title->isEnabled() || title->text() != QLatin1String("IMG_4104")) {
        std::fprintf(stderr, "%s: the tab does not show the six photos with a title to edit\n", kProgram);
        ++failures;
    }
    // Works out as 1564 x 1084: six photos in three columns fill two rows, and the last column and
    // row drop their spacing of 12.
    const QRectF bounds = tab->graphicsItem()->boundingRect();
    // Three columns of 500 px tiles, margin 20, spacing 12, two grid rows with 16 px titles.
    if (bounds.size().toSize() != QSize(3 * 512 - 12 + 40, 2 * 528 - 12 + 40)) {
        std::fprintf(stderr, "%s: the grid has the wrong size\n", kProgram);
        ++failures;
    }
    // Show the title section of the side panel.
    if (auto *middle = tab->findChild<QScrollArea *>(QStringLiteral("middle")))
        middle->ensureWidgetVisible(title);
    // Lets the scrolling and repainting finish before the window is captured.
    settle(1500);
    if (!Gallery::shoot(&window, QStringLiteral("%1/combinetab_%2.png").arg(out, theme), kProgram))
        ++failures;
    return failures;
}

} // namespace

int main(int argc, char **argv)
{
    // Registration comes first because shootTheme looks the combine tab up by name in a finished
    // window.
    ViewerModule::registerModule();
    EditorWidget::registerTab();
    ToolsModule::registerModule();
    return Gallery::runThemeShots(argc, argv, kProgram, shootTheme);
}
