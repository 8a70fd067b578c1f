// Shows the folder navigator on a real display (the test runs it under Xvfb): the
// favourites above the folder tree opened at a folder of the home, the path bar of
// that folder, too long for its place so that its breadcrumb gives way to "...",
// and the folder list pane of its subfolders with the "⋯" button. Saves one
// screenshot per theme into the folder given as argument.
#include "WidgetGallery.h"

#include "CoStandardPaths.h"
#include "DirFavManager.h"
#include "DirListFrame.h"
#include "DirTreeView.h"
#include "FS.h"
#include "PathHistory.h"
#include "PathView.h"
#include "PathViewTextWidget.h"

#include <QDialog>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QtTest/QTest>

namespace {

using Gallery::settle;

const char *const kProgram = "lv_explorer_folders_shot";

// The folders of the home: pictures sorted by year and trip, some favourites.
QString makeFolders()
{
    const QString pictures = CoStandardPaths::pictures();
    const QString trip = pictures + QStringLiteral("/2024/Summer holidays at the seaside in the south");
    const QStringList days{"Day 1 - Arrival", "Day 2 - Harbour", "Day 3 - Boat trip", "Day 4 - Old town",
                           "Day 5 - Market", "Day 6 - Lighthouse", "Day 7 - Beach", "Day 10 - Departure",
                           "Panoramas", "Selected for print"};
    for (const QString &day : days)
        QDir().mkpath(trip + QLatin1Char('/') + day);
    for (const char *folder : {"2022/Spring", "2023/Wedding", "2023/Winter", "Scans/Family album"})
        QDir().mkpath(pictures + QLatin1Char('/') + QLatin1String(folder));
    DirFavManager *favorites = DirFavManager::instance();
    favorites->list();
    for (const QString &folder : {pictures + "/2023/Wedding", trip, pictures + "/Scans/Family album"})
        favorites->createLink(FS::PathInfo::fromPath(folder), DirFavManager::AtLast, FS::PathInfo());
    return trip;
}

int shootTheme(const QString &out, const QString &theme)
{
    static const QString trip = makeFolders();
    const FS::PathInfo location = FS::PathInfo::fromPath(trip);

    // A dialog takes the theme's window colour.
    QDialog window;
    window.setWindowTitle(QStringLiteral("Folders"));
    auto *layout = new QHBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *tree = new DirTreeView(&window);
    tree->setFixedWidth(300);
    layout->addWidget(tree);

    auto *right = new QWidget(&window);
    auto *column = new QVBoxLayout(right);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *history = new PathHistory(&window);
    auto *bar = new PathView(right);
    bar->setPathHistory(history);
    column->addWidget(bar);
    auto *folders = new DirListFrame(right);
    folders->setMaxRows(1);
    column->addWidget(folders);
    auto *grid = new QLabel(right);
    grid->setAlignment(Qt::AlignCenter);
    grid->setPixmap(QPixmap::fromImage(Gallery::landscape(QSize(360, 240))));
    column->addWidget(grid, 1);
    layout->addWidget(right, 1);
    QObject::connect(history, &PathHistory::changed, folders, &DirListFrame::setCurrentPath);
    QObject::connect(tree, &DirTreeView::pathChanged, history, [history](const FS::PathInfo &path) {
        history->changePath(path);
    });

    Gallery::applyStyle(&window);
    window.setGeometry(20, 20, 860, 560);
    window.show();
    tree->restore({{"tab", "both"}, {"favoritesHeight", 90}});
    history->changePath(FS::PathInfo::fromPath(CoStandardPaths::pictures()));
    tree->setCurrentPath(location, true);
    settle(400);
    if (!bar->textWidget()->isElided())
        std::fprintf(stderr, "%s: the path bar is not elided in %s\n", kProgram, qPrintable(theme));
    if (folders->moreRect().isNull() || folders->items().isEmpty())
        std::fprintf(stderr, "%s: the folder list shows no \"⋯\" in %s\n", kProgram, qPrintable(theme));
    // The pointer over the second chip.
    QTest::mouseMove(folders, folders->items().value(1).rect.center() + folders->contentsRect().topLeft());
    settle(300);
    const QString file = out + QStringLiteral("/explorer-folders-%1.png").arg(theme);
    return Gallery::shoot(&window, file, kProgram) ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    return Gallery::runThemeShots(argc, argv, kProgram, shootTheme);
}
