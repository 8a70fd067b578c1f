// The editor's light panel opened through the panel registry over a small photo,
// with the user's ways into a light tab: tab buttons, list clicks and hovers on the
// list's viewport, handle drags on the canvas.
#pragma once

#include "FilmFixture.h"

#include "CoImageListWidget.h"
#include "CoImageListWidget_p.h"
#include "CoWaitingWidget.h"
#include "EditorFilmLightTab.h"
#include "EditorFilmPanel.h"
#include "EditorImageItem.h"
#include "EditorPanelRegistry.h"
#include "EditorPointSelectItem.h"
#include "FilterProcessor.h"
#include "GraphicsView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMouseEvent>

#include <memory>

namespace LightTabFixture {

struct LightPanel
{
    explicit LightPanel(int flags = 1)
    {
        host.resize(1100, 700);
        host.show();
        item.setImage(FilmFixture::filled(300, 200, qRgb(60, 70, 80)));
        panel = qobject_cast<EditorFilmPanel *>(EditorPanelRegistry::create("Light", &host, QMargins(), flags));
        if (!panel)
            return;
        panel->setImageItem(&item);
        panel->showPanel();
        ready = LvTest::waitFor([&] { return !panel->waitingWidget()->isActive() && !panel->previewImage().isNull(); },
                                20000);
    }
    ~LightPanel() { delete panel; }

    QStringList tabNames() const
    {
        QStringList names;
        for (int i = 0; i < panel->tabCount(); ++i)
            names << panel->tab(i)->name();
        return names;
    }
    // Clicks the button of the tab of that mode and waits for its first preview.
    EditorFilmLightTab *open(const QString &mode)
    {
        for (int i = 0; i < panel->tabCount(); ++i) {
            auto *t = qobject_cast<EditorFilmLightTab *>(panel->tab(i));
            if (!t || t->actionId() != mode)
                continue;
            tab = t;
            QObject::connect(t->filterProcessor(), &FilterProcessor::processFinished,
                             [this](const QImage &image, const ActionProperty &a, int) {
                                 runs.append(a);
                                 preview = image;
                             });
            QTest::mouseClick(panel->tabButton(i), Qt::LeftButton);
            return settle() ? t : nullptr;
        }
        return nullptr;
    }
    bool idle() const { return !tab->isTaskRunning() && !tab->isTaskPending(); }
    // Waits until no run is due; true when at least one came back since the mark.
    bool settle()
    {
        return LvTest::waitFor([&] { return idle(); }, 20000) && QTest::qWaitFor([&] { return idle(); }, 50);
    }
    void mark() { runs.clear(); }

    CoImageListWidgetPrivate::ListWidget *cells() const { return tab->list()->listWidget(); }
    QPoint cell(int index) const { return cells()->cells.at(index).hitRect.center(); }
    void click(int index) { QTest::mouseClick(cells(), Qt::LeftButton, {}, cell(index)); }
    void hover(int index) { QTest::mouseMove(cells(), cell(index)); }
    void leaveList()
    {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(cells(), &leave);
    }
    int indexOfName(const QString &name) const
    {
        const auto &all = cells()->cells;
        for (int i = 0; i < all.size(); ++i)
            if (all.at(i).name == name)
                return i;
        return -1;
    }

    // The scene position of a handle ("centerpos" or "headerpos").
    QPointF handle(const char *key) const
    {
        const QRectF rect = panel->boundingRect();
        const QPointF rel = tab->pointItem()->parameters().value(QLatin1String(key)).toPointF();
        return rect.topLeft() + QPointF(rel.x() * rect.width(), rel.y() * rect.height());
    }
    // The pointer comes over the canvas, then drags with the left button in steps.
    void drag(const QPointF &from, const QPointF &to)
    {
        GraphicsView *view = panel->graphicsView();
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(view, &enter);
        QWidget *port = view->viewport();
        const QPoint a = view->mapFromScene(from);
        const QPoint b = view->mapFromScene(to);
        QTest::mousePress(port, Qt::LeftButton, Qt::NoModifier, a);
        for (int i = 1; i <= 4; ++i) {
            const QPoint p = a + (b - a) * i / 4;
            QMouseEvent move(QEvent::MouseMove, p, port->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(port, &move);
        }
        QTest::mouseRelease(port, Qt::LeftButton, Qt::NoModifier, b);
    }

    QWidget host;
    EditorImageItem item;
    EditorFilmPanel *panel = nullptr;
    EditorFilmLightTab *tab = nullptr;
    QList<ActionProperty> runs;
    QImage preview;
    bool ready = false;
};

} // namespace LightTabFixture
