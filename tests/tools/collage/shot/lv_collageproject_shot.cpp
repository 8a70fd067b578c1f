// Collage projects in the main window on a real display (the test runs it under
// Xvfb), per theme: a four-region collage with a reshaped line and a text object
// saved as a project, the tab emptied onto another template, the project opened
// again; then the bar's more menu open with its project and print entries. Saves
// the screenshots into the folder given.
#include "CollageShot.h"

#include "CoConfig.h"
#include "CollageBottomFrame.h"
#include "CollageControlFrame.h"
#include "CollageGraphicsItem.h"
#include "CollageRubberBand.h"
#include "CollageTemplate.h"
#include "CollageTemplateLine.h"
#include "CollageTemplateListFrame.h"
#include "CollageTemplateNode.h"
#include "CollageWidget.h"
#include "CoBrush.h"
#include "EditorObjectControlItem.h"
#include "EditorObjectPropertyDialog.h"
#include "EditorObjectTextItem.h"
#include "EditorWidget.h"
#include "GraphicsView.h"
#include "MainWindow.h"
#include "PathHistory.h"
#include "ToolsModule.h"
#include "ViewerModule.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QMenu>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdio>

namespace {

using Gallery::settle;

// Each theme run drives one collage tab through its real controls: it picks a template, loads
// photos, drags a line and adds a text, saves that state, replaces it and loads it back, then
// compares the result with what was noted before. A step that later ones build on ends the run
// when it fails; the remaining failures are counted, so the screenshots are still attempted.
// Writing and opening the project are polled for with a time limit, not assumed to be done when
// the call returns.
const char *const kProgram = "lv_collageproject_shot";


// Drags the first movable line of the collage across itself by a tenth of the
// collage; true when it moved.
bool reshapeLine(CollageWidget *tab)
{
    CollageTemplate *layout = tab->graphicsItem()->collageTemplate();
    GraphicsView *view = tab->graphicsView();
    for (int i = 0; i < layout->lineCount(); ++i) {
        const CollageTemplateLine *line = layout->lineAt(i);
        if (!line->movable())
            continue;
        // The end nodes' scaled points serve directly as scene points for the mouse helper; their
        // middle is where the line is grabbed.
        const QPointF a = line->nodeAt(0)->scaledPoint();
        const QPointF b = line->nodeAt(line->nodeCount() - 1)->scaledPoint();
        const QPointF middle = (a + b) / 2;
        // The drag goes at right angles to the line's main course. A line from (-400, 0) to (400,
        // 50) spans 800 by 50, so it is pushed 80 down; one that is taller than wide, or exactly
        // diagonal, is pushed 80 to the right.
        const bool across = std::abs(a.x() - b.x()) > std::abs(a.y() - b.y());
        const QPointF step = across ? QPointF(0, 80) : QPointF(80, 0);
        // A move without a button makes the rubber band pick what lies under the pointer. If that
        // is not line i, a press would grab something else, so the next line is tried.
        CollageShot::mouse(view, QEvent::MouseMove, middle, Qt::NoButton);
        if (tab->rubberBand()->lineIndex() != i)
            continue;
        const QPointF before = line->nodeAt(0)->point();
        // The events are sent synchronously, so the node can be read right after the release. Only
        // the first line that could be grabbed is dragged: if it stays put, the result is false
        // and no other is tried.
        CollageShot::mouse(view, QEvent::MouseButtonPress, middle, Qt::LeftButton);
        CollageShot::mouse(view, QEvent::MouseMove, middle + step / 2, Qt::LeftButton);
        CollageShot::mouse(view, QEvent::MouseMove, middle + step, Qt::LeftButton);
        CollageShot::mouse(view, QEvent::MouseButtonRelease, middle + step, Qt::NoButton);
        return line->nodeAt(0)->point() != before;
    }
    return false;
}

int shootTheme(const QString &out, const QString &theme)
{
    // Static, so later themes find the photos already written; the project file therefore carries
    // the theme in its name.
    static QTemporaryDir folder;
    const QStringList files = CollageShot::photos(folder, 7100, kProgram);
    if (files.isEmpty())
        return 1;
    CollageShot::prepare(theme, folder.path());
    MainWindow window(false);
    CollageWidget *tab = CollageShot::showTab(window, kProgram);
    if (!tab)
        return 1;
    int failures = 0;
    // The index is kept to check after reopening that the chooser has come back to this template.
    const int index =
        CollageShot::pickTemplate(tab, QStringLiteral("4"), [](const CollageTemplate *t) { return t->regionCount() == 4; });
    if (index < 0) {
        std::fprintf(stderr, "%s: no four-region template\n", kProgram);
        return 1;
    }
    CollageTemplateListFrame *chooser = tab->controlFrame()->templateList();
    tab->loadFiles(files);
    settle(300);
    if (!reshapeLine(tab)) {
        std::fprintf(stderr, "%s: no line could be moved\n", kProgram);
        ++failures;
    }
    tab->controlFrame()->propertyDialog()->createNewTextItem();
    EditorObjectControlItem *layer = tab->objectControlItem();
    // An empty list gives a null item here and the text is skipped; the object count after
    // reopening then reports it.
    if (auto *text = qobject_cast<EditorObjectTextItem *>(layer->allItemList().value(0))) {
        text->setText(QStringLiteral("Summer 2026"));
        text->setTextBrush(CoBrush(QColor(255, 255, 255), QString(), 100));
        text->setTextHeight(90);
    }
    layer->clearSelection();
    settle(300);

    const QString project = folder.filePath(QStringLiteral("summer-%1.lvqcol").arg(theme));
    // The wait below takes any non-empty file as the written project, so an older one would end it
    // at once.
    QFile::remove(project);
    tab->saveProject(project);
    if (!Gallery::waitUntil([&] { return QFileInfo(project).size() > 0; }, 30000)) {
        std::fprintf(stderr, "%s: the project was not written\n", kProgram);
        return failures + 1;
    }
    settle(300);
    // Read before the template is replaced, because the wait for the opened project compares
    // against it. That wait only means something while the chooser's first template has a
    // different name.
    const QString savedName = tab->graphicsItem()->collageTemplate()->name();
    // Emptied onto the first template, without objects; then opened again.
    tab->graphicsItem()->setTemplate(chooser->templateAt(0), false);
    // With the layer emptied, the single object counted later can only have come from the project.
    layer->clear();
    settle(300);
    tab->loadProject(project);
    if (!Gallery::waitUntil([&] { return tab->graphicsItem()->collageTemplate()->name() == savedName; }, 30000)) {
        std::fprintf(stderr, "%s: the project did not open\n", kProgram);
        return failures + 1;
    }
    // The name speaks for the template alone; the photos and the text are examined after this
    // pause.
    settle(1200);
    int filled = 0;
    for (int i = 0; i < tab->graphicsItem()->regionCount(); ++i)
        filled += tab->graphicsItem()->regionImage(i).isNull() ? 0 : 1;
    if (filled != 4 || layer->allItemList().size() != 1 || chooser->selectedIndex() != index) {
        std::fprintf(stderr, "%s: the reopened project is not the saved one\n", kProgram);
        ++failures;
    }
    if (!Gallery::shoot(&window, QStringLiteral("%1/collageproject_%2.png").arg(out, theme), kProgram))
        ++failures;

    // The more menu, shot while it runs.
    CollageBottomFrame *bar = tab->bottomFrame();
    bool shot = false;
    // Armed before the click, because the menu keeps control until it is closed. The callback
    // fires while the menu is open and reports through shot, which stays false if it never ran.
    QTimer::singleShot(800, [&] {
        QMenu *menu = bar->moreMenu();
        // The picture is taken only if the menu is visible and holds both entries, as the chain
        // stops at the first false.
        shot = menu->isVisible() && menu->actions().contains(bar->loadProjectAction()) &&
               menu->actions().contains(bar->printAction()) &&
               Gallery::shoot(&window, QStringLiteral("%1/collageproject_%2_menu.png").arg(out, theme), kProgram);
        // Closed whatever the outcome, since the click below returns only once the menu is gone.
        menu->close();
    });
    QAbstractButton *more = bar->findChild<QAbstractButton *>(QStringLiteral("moreButton"));
    if (more)
        more->click();
    if (!more || !shot) {
        std::fprintf(stderr, "%s: no screenshot of the more menu\n", kProgram);
        ++failures;
    }
    settle(300);
    return failures;
}

} // namespace

int main(int argc, char **argv)
{
    return CollageShot::run(argc, argv, kProgram, shootTheme);
}
