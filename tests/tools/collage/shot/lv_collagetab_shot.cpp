// The Collage tab in the main window on a real display (the test runs it under
// Xvfb), per theme: a four-region template filled with four photos, spacing 25 %
// and rounding 30, a text object selected with its property dialog open, and the
// chooser scrolled to group 4; then the same without the selection, showing the
// side panel. Saves the screenshots into the folder given.
#include "WidgetGallery.h"

#include "CoConfig.h"
#include "CoScrollArea.h"
#include "CoSliderBox.h"
#include "CollageControlFrame.h"
#include "CollageGraphicsItem.h"
#include "CollageTemplate.h"
#include "CollageTemplateListFrame.h"
#include "CollageWidget.h"
#include "EditorObjectControlItem.h"
#include "EditorObjectItem.h"
#include "EditorObjectPropertyDialog.h"
#include "EditorWidget.h"
#include "MainWindow.h"
#include "PathHistory.h"
#include "ToolsModule.h"
#include "ViewerModule.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QFileInfo>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

namespace {

using Gallery::settle;

const char *const kProgram = "lv_collagetab_shot";

int shootTheme(const QString &out, const QString &theme)
{
    static QTemporaryDir folder;
    const QSize sizes[] = {QSize(1600, 1200), QSize(1200, 1600), QSize(1600, 1000), QSize(1500, 1500)};
    QStringList files;
    for (int i = 0; i < 4; ++i) {
        const QString path = folder.filePath(QStringLiteral("IMG_%1.jpg").arg(5100 + i));
        if (!QFileInfo::exists(path) && !Gallery::landscape(sizes[i]).save(path, "jpg", 85)) {
            std::fprintf(stderr, "%s: cannot write the photo\n", kProgram);
            return 1;
        }
        files << path;
    }

    CoConfig::setValue(QStringLiteral("System/Theme"), theme);
    CoConfig::setValue(QStringLiteral("Update/BuildNumber"), QStringLiteral("293"));
    CoConfig::setValue(QStringLiteral("MainWindow/LastTab"), QStringLiteral("collage"));
    CoConfig::setValue(QStringLiteral("MainWindow/Geometry"), QByteArray());
    CoConfig::deleteCategory(QStringLiteral("Collage"));
    PathHistory location;
    location.changePath(FS::PathInfo::fromPath(folder.path()));
    CoConfig::setValue(QStringLiteral("ExplorerWidget/Location"), location.save());

    MainWindow window(false);
    window.resize(1500, 950);
    window.show();
    settle(500);
    window.showTab(QStringLiteral("collage"));
    auto *tab = qobject_cast<CollageWidget *>(window.tabs().value(QStringLiteral("collage")));
    if (!tab || window.currentTab() != QLatin1String("collage") || !tab->isVisible()) {
        std::fprintf(stderr, "%s: the main window shows no collage tab\n", kProgram);
        return 1;
    }

    int failures = 0;
    CollageControlFrame *panel = tab->controlFrame();
    CollageTemplateListFrame *chooser = panel->templateList();
    const QString group = QStringLiteral("4");
    int index = -1;
    for (int i = 0; i < chooser->count(); ++i) {
        if (chooser->templateAt(i)->name().startsWith(group + QLatin1Char('-'))) {
            index = i;
            break;
        }
    }
    if (index < 0) {
        std::fprintf(stderr, "%s: no template of group 4\n", kProgram);
        return 1;
    }
    QAbstractButton *groupButton = tab->findChild<QAbstractButton *>(QStringLiteral("indexButton4"));
    groupButton->click();
    settle(600);
    QTest::mouseClick(chooser, Qt::LeftButton, Qt::NoModifier, chooser->cellRect(index).center());
    tab->loadFiles(files);
    tab->findChild<CoSliderBox *>(QStringLiteral("spacingSlider"))->setValue(25);
    tab->findChild<CoSliderBox *>(QStringLiteral("roundSlider"))->setValue(30);
    CollageGraphicsItem *item = tab->graphicsItem();
    int filled = 0;
    for (int i = 0; i < item->regionCount(); ++i)
        filled += item->regionImage(i).isNull() ? 0 : 1;
    if (item->regionCount() != 4 || filled != 4 || item->innerRound() != 30 ||
        item->spacing(QStringLiteral("%")) != 25) {
        std::fprintf(stderr, "%s: the collage is not four filled regions with spacing 25 and rounding 30\n",
                     kProgram);
        ++failures;
    }
    if (panel->scrollArea()->verticalScrollBar()->value() != chooser->offsetOfGroup(group) ||
        panel->indexButtons()->checkedButton() != groupButton) {
        std::fprintf(stderr, "%s: the chooser is not at group 4\n", kProgram);
        ++failures;
    }

    panel->propertyDialog()->createNewTextItem();
    EditorObjectControlItem *layer = tab->objectControlItem();
    settle(800);
    if (layer->selectedItemList().size() != 1 || !panel->existingPropertyDialog() ||
        !panel->existingPropertyDialog()->isVisible()) {
        std::fprintf(stderr, "%s: no selected text with its property dialog\n", kProgram);
        ++failures;
    }
    settle(1200);
    if (!Gallery::shoot(&window, QStringLiteral("%1/collagetab_%2.png").arg(out, theme), kProgram))
        ++failures;
    // The side panel without the dialog over it.
    layer->clearSelection();
    settle(600);
    if (!Gallery::shoot(&window, QStringLiteral("%1/collagetab_%2_panel.png").arg(out, theme), kProgram))
        ++failures;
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
