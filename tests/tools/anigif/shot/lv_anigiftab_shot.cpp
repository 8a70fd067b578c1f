// The Animated GIF tab in the main window on a real display (the test runs it
// under Xvfb), per theme: four frames in the strip, the preview held half way
// through a fade from the first frame into the second, and the cell menu open over
// two selected frames. Saves the screenshots into the folder given as argument.
#include "WidgetGallery.h"
#include "AniGifShotPhotos.h"

#include "AniGifFrame.h"
#include "AniGifListItemMenuWidget.h"
#include "AniGifListModel.h"
#include "AniGifWidget.h"
#include "CoConfig.h"
#include "CoPopup.h"
#include "EditorWidget.h"
#include "HIconListView.h"
#include "MainWindow.h"
#include "PathHistory.h"
#include "ToolsModule.h"
#include "ViewerModule.h"

#include <QFileInfo>
#include <QItemSelectionModel>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTimerEvent>
#include <cstdio>

namespace {

using Gallery::settle;

const char *const kProgram = "lv_anigiftab_shot";

using AniGifShot::kTints;
using AniGifShot::tinted;

// Lets a running timer fire now, as its own timer event would.
void fire(QTimer *timer)
{
    QTimerEvent event(timer->timerId());
    QCoreApplication::sendEvent(timer, &event);
}

int shootTheme(const QString &out, const QString &theme)
{
    static QTemporaryDir folder;
    const QSize sizes[] = {QSize(1600, 1200), QSize(1200, 1200), QSize(1600, 1000), QSize(1500, 1500)};
    QStringList files;
    for (int i = 0; i < 4; ++i) {
        const QString path = folder.filePath(QStringLiteral("IMG_%1.jpg").arg(5200 + i));
        if (!QFileInfo::exists(path) && !tinted(Gallery::landscape(sizes[i]), kTints[i]).save(path, "jpg", 85)) {
            std::fprintf(stderr, "%s: cannot write the photo\n", kProgram);
            return 1;
        }
        files << path;
    }

    CoConfig::setValue(QStringLiteral("System/Theme"), theme);
    CoConfig::setValue(QStringLiteral("Update/BuildNumber"), QStringLiteral("293"));
    CoConfig::setValue(QStringLiteral("MainWindow/LastTab"), QStringLiteral("anigif"));
    CoConfig::setValue(QStringLiteral("MainWindow/Geometry"), QByteArray());
    PathHistory location;
    location.changePath(FS::PathInfo::fromPath(folder.path()));
    CoConfig::setValue(QStringLiteral("ExplorerWidget/Location"), location.save());

    MainWindow window(false);
    window.resize(1500, 950);
    window.show();
    settle(500);
    window.showTab(QStringLiteral("anigif"));
    auto *tab = qobject_cast<AniGifWidget *>(window.tabs().value(QStringLiteral("anigif")));
    if (!tab || window.currentTab() != QLatin1String("anigif") || !tab->isVisible()) {
        std::fprintf(stderr, "%s: the main window shows no animated GIF tab\n", kProgram);
        return 1;
    }

    int failures = 0;
    tab->loadFiles(files);
    AniGifListModel *model = tab->listModel();
    AniGifFrame *preview = tab->preview();
    // The files are read off the window's thread.
    if (!Gallery::waitUntil([&] { return model->rowCount() == 4; }, 30000)) {
        std::fprintf(stderr, "%s: the tab does not hold the four frames\n", kProgram);
        return failures + 1;
    }
    // Frame 1 fades into frame 2; the others have other times and a slide.
    model->setData(model->index(0, 0), int(AniGifListItem::Fade), AniGifListModel::EffectRole);
    model->setData(model->index(1, 0), 1200, AniGifListModel::TimeRole);
    model->setData(model->index(2, 0), int(AniGifListItem::SlideLeft), AniGifListModel::EffectRole);
    model->setData(model->index(3, 0), 250, AniGifListModel::TimeRole);
    QItemSelectionModel *selection = tab->listView()->selectionModel();
    selection->setCurrentIndex(model->index(0, 0), QItemSelectionModel::ClearAndSelect);
    // Row 0 is read again with its effect and held from the start.
    preview->play();
    preview->setCurrentIndex(model->index(0, 0));
    // The fade starts and runs to its middle (0.1 + 4 steps), then holds there.
    QTest::qWait(0);
    QTimer *frameTimer = preview->frameTimer();
    QTimer *transition = preview->transitionTimer();
    if (frameTimer->isActive())
        fire(frameTimer);
    for (int i = 0; i < 4 && transition->isActive(); ++i)
        fire(transition);
    transition->setInterval(1000 * 1000);
    if (!transition->isActive() || qAbs(preview->progress() - 0.5) > 1e-6) {
        std::fprintf(stderr, "%s: the preview is not half way through the fade\n", kProgram);
        ++failures;
    }

    // The cell menu over the second and third frame, opened from the cell's text area.
    selection->clear();
    for (int row : {1, 2})
        selection->select(model->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    HIconListView *strip = tab->listView();
    const QRect cell = strip->visualRect(model->index(1, 0));
    QTest::mouseClick(strip->viewport(), Qt::LeftButton, Qt::NoModifier,
                      strip->cellMenuRect().translated(cell.topLeft()).center());
    settle(300);
    if (!preview->cellPopup() || !preview->cellPopup()->isVisible() || preview->cellMenu()->time() != 1200) {
        std::fprintf(stderr, "%s: the cell menu does not show over the selected frames\n", kProgram);
        ++failures;
    }
    settle(1200);
    if (!Gallery::shootArea(window.frameGeometry(), QStringLiteral("%1/anigiftab_%2.png").arg(out, theme), kProgram))
        ++failures;
    if (preview->cellPopup())
        preview->cellPopup()->hide();
    return failures;
}

} // namespace

int main(int argc, char **argv)
{
    ViewerModule::registerModule();
    EditorWidget::registerTab();
    ToolsModule::registerModule();
    return Gallery::runThemeShots(argc, argv, kProgram, shootTheme);
}
