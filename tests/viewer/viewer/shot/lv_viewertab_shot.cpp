// Shows the viewer tab on the explorer panel on a real display (the test runs it
// under Xvfb), per theme: a folder of photos with long names in the grid with the
// names under the thumbnails, the third cell clicked as a user does, and its
// information pane. Saves the screenshot into the folder given as argument. Also
// checks that the click made the third photo the tab's selected file.
#include "WidgetGallery.h"

#include "CoConfig.h"
#include "CoElidedLabel.h"
#include "ExplorerWidget.h"
#include "FS.h"
#include "ImageFileModel.h"
#include "ImageInfoView.h"
#include "ImageListView.h"
#include "PathHistory.h"
#include "StyleResource.h"
#include "ViewerWidget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

namespace {

using Gallery::settle;

const char *const kProgram = "lv_viewertab_shot";

bool expect(bool condition, const char *what)
{
    if (!condition)
        std::fprintf(stderr, "%s: %s\n", kProgram, what);
    return condition;
}

// Landscapes, a portrait and a square, some with names longer than a cell.
bool writeFolder(const QString &dir)
{
    const QList<QPair<QString, QSize>> photos{
        {QStringLiteral("2024_06_01_family_holiday_import.jpg"), QSize(900, 600)},
        {QStringLiteral("2024_06_02_harbour_at_dawn.jpg"), QSize(900, 600)},
        {QStringLiteral("2024_06_03_hills_before_the_storm.jpg"), QSize(600, 900)},
        {QStringLiteral("DSC_0104.jpg"), QSize(800, 800)},
        {QStringLiteral("IMG_2041.jpg"), QSize(900, 600)},
        {QStringLiteral("IMG_2042 evening light over the terrace.jpg"), QSize(900, 600)},
    };
    for (const auto &photo : photos) {
        if (!Gallery::landscape(photo.second).save(dir + QLatin1Char('/') + photo.first, "jpg", 85))
            return false;
    }
    return true;
}

int shootTheme(const QString &out, const QString &theme)
{
    static QTemporaryDir folder;
    const QString dir = folder.path() + QStringLiteral("/Holiday");
    if (!QFileInfo::exists(dir) && (!QDir().mkpath(dir) || !writeFolder(dir))) {
        std::fprintf(stderr, "%s: cannot write the photos\n", kProgram);
        return 1;
    }
    int failures = 0;
    PathHistory stored;
    stored.changePath(FS::PathInfo::fromPath(dir));
    CoConfig::setValue(QStringLiteral("ExplorerWidget/Location"), stored.save());
    StyleResource::IconStyle names;
    names.filename = true;
    CoConfig::setValue(QStringLiteral("Viewer/IconStyle"), names.save());
    CoConfig::setValue(QStringLiteral("Viewer/ShowInfoView"), true);
    CoConfig::setValue(QStringLiteral("Viewer/Scale"), 60);

    QWidget window;
    window.setWindowTitle(QStringLiteral("LumivandraX"));
    window.setGeometry(20, 20, 1180, 720);
    Gallery::applyStyle(&window);
    auto *layout = new QHBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *explorer = new ExplorerWidget(&window);
    explorer->setFixedWidth(280);
    layout->addWidget(explorer);
    explorer->setPendingViewMode(ExplorerWidget::PreviewMode);
    explorer->commitPendingViewMode();
    window.show();
    for (int i = 0; i < 100 && !explorer->isRestored(); ++i)
        settle(100);
    // The tab lists the explorer's folder once it is shown.
    auto *tab = new ViewerWidget;
    tab->setExplorerWidget(explorer);
    tab->created();
    QSignalSpy finished(tab->fileModel(), &ImageFileModel::finished);
    layout->addWidget(tab, 1);
    tab->show();
    if (!expect(finished.size() > 0 || finished.wait(20000), "the folder was not listed"))
        return failures + 1;
    settle(1500);

    ImageListView *grid = tab->listView();
    const QModelIndex third = tab->fileModel()->index(2, 0);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, grid->visualRect(third).center());
    settle(1200);
    const QString path = third.data(ImageFileModel::FilePathRole).toString();
    failures += !expect(tab->selectedPathList() == QList<QString>{path}, "the click did not select the third photo");
    failures += !expect(tab->infoView()->nameLabel()->text() == QFileInfo(path).fileName(),
                        "the information pane does not name the clicked photo");
    if (!Gallery::shoot(&window, QStringLiteral("%1/viewertab_grid_clicked_%2.png").arg(out, theme), kProgram))
        ++failures;
    return failures;
}

} // namespace

int main(int argc, char **argv)
{
    return Gallery::runThemeShots(argc, argv, kProgram, shootTheme);
}
