#pragma once

// The colour-picking tools in an editor tab with the basic mode, driven as the user
// drives them: opened from the catalogue (or by id), pressed and moved over pixels
// of the photo, their runs counted as they finish.

#include "EditorTabDoubles.h"

#include "CoIconButton.h"
#include "EditorBasicMode.h"
#include "EditorMaskControlFrame.h"
#include "EditorPropertyBox.h"
#include "EditorPropertyWidget.h"
#include "EditorSideFrame.h"
#include "FilterProcessor.h"
#include "GraphicsImageCompareItem.h"
#include "GraphicsView.h"
#include "HistoryManager.h"

#include <QMouseEvent>
#include <QSignalSpy>

#include <memory>

namespace ColorPickDriver {

class PickEditor
{
public:
    explicit PickEditor(const QImage &picture) : photo(picture)
    {
        EditorTopFrame::setModeFactory(EditorTopFrame::BasicMode, [](EditorArea *area, QWidget *parent) {
            return new EditorBasicMode(area, parent);
        });
        window = std::make_unique<EditorTest::Window>(QSize(1200, 800));
        window->open(photo);
    }
    ~PickEditor()
    {
        runs.reset();
        window.reset();
        EditorTopFrame::setModeFactory(EditorTopFrame::BasicMode, nullptr);
    }
    EditorArea *area() const { return window->area(); }
    EditorPropertyBox *box() const { return area()->propertyBox(); }

    // The tool from the catalogue's button when the catalogue lists it, else by id;
    // its finished runs are counted from then on.
    template <class Panel>
    Panel *open(const char *id)
    {
        const QString tool = QString::fromLatin1(id);
        CoIconButton *button = area()->sideFrame() ? area()->sideFrame()->toolButton(tool) : nullptr;
        if (button && !button->isHidden())
            button->click();
        else
            box()->showPropertyWidget(tool);
        LvTest::waitFor([&] { return qobject_cast<Panel *>(box()->currentWidget()); });
        auto *panel = qobject_cast<Panel *>(box()->currentWidget());
        if (panel && !LvTest::waitFor([&] { return !panel->currentImage().isNull() && !area()->isWaiting(); }))
            return nullptr;
        if (panel)
            runs = std::make_unique<QSignalSpy>(panel->filterProcessor(), &FilterProcessor::processFinished);
        return panel;
    }

    // The view point over the centre of the photo's pixel.
    QPoint viewPoint(const QPoint &pixel) const
    {
        GraphicsImageCompareItem *item = area()->previewItem();
        const QRectF r = item->boundingRect();
        const QPointF local(r.left() + (pixel.x() + 0.5) * r.width() / photo.width(),
                            r.top() + (pixel.y() + 0.5) * r.height() / photo.height());
        GraphicsView *view = area()->graphicsView();
        const QPoint centre = view->mapFromScene(item->mapToScene(local));
        // A centre that rounds onto the next pixel's first view pixel steps back.
        for (int dy : {0, -1, 1})
            for (int dx : {0, -1, 1})
                if (item->mapSceneToImage(view->mapToScene(centre + QPoint(dx, dy))) == pixel)
                    return centre + QPoint(dx, dy);
        return centre;
    }
    QWidget *viewport() const { return area()->graphicsView()->viewport(); }
    void press(const QPoint &at) { QTest::mouseClick(viewport(), Qt::LeftButton, Qt::NoModifier, at); }
    void pick(const QPoint &pixel) { press(viewPoint(pixel)); }
    void move(const QPoint &at)
    {
        QMouseEvent event(QEvent::MouseMove, at, viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(viewport(), &event);
    }
    void leaveView()
    {
        QEvent event(QEvent::Leave);
        QCoreApplication::sendEvent(area()->graphicsView(), &event);
    }

    int finishedRuns() const { return runs ? runs->count() : 0; }
    // Waits for the count-th finished run since the tool opened.
    bool runsFinished(int count) const
    {
        return LvTest::waitFor([&] { return finishedRuns() >= count && !area()->isWaiting(); }, 20000);
    }
    static EditorMaskControlFrame *maskFrame(EditorPropertyWidget *panel)
    {
        return panel ? qobject_cast<EditorMaskControlFrame *>(panel->maskControl()) : nullptr;
    }
    int undoCount() const { return area()->historyManager()->undoCount(); }

    QImage photo;
    std::unique_ptr<EditorTest::Window> window;
    std::unique_ptr<QSignalSpy> runs;
};

} // namespace ColorPickDriver
