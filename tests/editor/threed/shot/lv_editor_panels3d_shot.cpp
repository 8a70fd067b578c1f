// Shows the 3D panels of the editor's basic mode on a real display (the test runs
// it under Xvfb on a 1280 x 860 screen, where llvmpipe renders) over a 4000 x 3000
// photo: the object panel with the cube in its fourth style turned by a drag over
// the rendered preview, then the plane panel with the sides curled. Saves one
// screenshot of each per theme into the folder given as argument.
#include "WidgetGallery.h"
#include "EditorShotWindow.h"

#include "Editor3DCurlPanel.h"
#include "Editor3DPanel.h"
#include "Editor3DPreviewWdiget.h"
#include "EditorBasicMode.h"
#include "EditorSideFrame.h"
#include "GraphicsView.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QTest>

#include <cstdio>

namespace {

using Gallery::settle;
const char kProgram[] = "lv_editor_panels3d_shot";

template <class Panel>
Panel *openPanel(EditorShotWindow &editor, const QString &id)
{
    Q_EMIT editor.area->sideFrame()->menuSelected(id, QString());
    Panel *panel = nullptr;
    Gallery::waitUntil(
        [&] {
            for (Panel *p : editor.window.findChildren<Panel *>())
                if (p->isVisible() && !p->renderedImage().isNull() && !p->isTaskRunning())
                    panel = p;
            return panel != nullptr;
        },
        30000);
    if (!panel)
        std::fprintf(stderr, "%s: the %s panel showed no render\n", kProgram, qPrintable(id));
    return panel;
}

// Waits for the render of the latest change.
bool rerendered(Editor3DPanelBase *panel, const QImage &before)
{
    return Gallery::waitUntil(
        [&] { return !panel->isTaskRunning() && panel->renderedImage().cacheKey() != before.cacheKey(); }, 30000);
}

int shootTheme(const QString &out, const QString &theme)
{
    EditorBasicMode::registerModule();
    EditorShotWindow editor(QSize(4000, 3000));
    int failures = 0;

    if (auto *object = openPanel<Editor3DPanel>(editor, QStringLiteral("3DObject"))) {
        QImage before = object->renderedImage();
        QTest::mouseClick(object->typeGroup()->button(2), Qt::LeftButton);
        object->cubeTypeBox()->setCurrentIndex(3);
        if (!rerendered(object, before))
            ++failures;
        // A drag to the right and up over the rendered cube, held at its end so that
        // the line shows in the screenshot after the release's render.
        GraphicsView *view = object->preview()->view();
        QWidget *port = view->viewport();
        const QPoint from = view->mapFromScene(QPointF(-120, 60));
        const QPoint to = from + QPoint(160, -70);
        before = object->renderedImage();
        QTest::mousePress(port, Qt::LeftButton, Qt::NoModifier, from);
        QMouseEvent move(QEvent::MouseMove, to, port->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(port, &move);
        QTest::mouseRelease(port, Qt::LeftButton, Qt::NoModifier, to);
        if (!rerendered(object, before))
            ++failures;
        settle(500);
        if (!Gallery::shoot(&editor.window, out + QStringLiteral("/editor-3dobject-panel-%1.png").arg(theme), kProgram))
            ++failures;
        object->reject();
        settle(400);
    } else {
        ++failures;
    }

    if (auto *plane = openPanel<Editor3DCurlPanel>(editor, QStringLiteral("3DPlane"))) {
        const QImage before = plane->renderedImage();
        QTest::mouseClick(plane->typeGroup()->button(11), Qt::LeftButton);
        if (!rerendered(plane, before))
            ++failures;
        settle(500);
        if (!Gallery::shoot(&editor.window, out + QStringLiteral("/editor-3dplane-panel-%1.png").arg(theme), kProgram))
            ++failures;
        plane->reject();
        settle(400);
    } else {
        ++failures;
    }
    return failures;
}

} // namespace

int main(int argc, char **argv)
{
    return Gallery::runThemeShots(argc, argv, kProgram, shootTheme);
}
