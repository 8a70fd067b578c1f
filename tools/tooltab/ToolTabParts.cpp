/*
 * Builds the strip, canvas and navigator of a tool tab, arranges them, and translates events
 * between them. The functions keep no state of their own: they work on the widgets passed in, and
 * what must last is held by signal connections and by objects parented to the tab. Once the tab is
 * built, its canvas events go through filterCanvasEvent, zoom limits through updateZoomRange, and
 * presses on photos through pressOnCanvas, which makes the strip's selection follow the canvas.
 */
#include "ToolTabParts.h"

#include "CoToast.h"
#include "CommWidget.h"
#include "GraphicsView.h"
#include "HIconListContextMenuHelper.h"
#include "HIconListModel.h"
#include "HIconListView.h"
#include "MimeUtils.h"
#include "TnListItemDelegate.h"
#include "ViewerWidgetRegistry.h"
#include "ZoomNavigationWidget.h"
#include "ZoomSlider.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QResizeEvent>

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace ToolTabParts {

HIconListView *createPhotoStrip(QWidget *tab, HIconListModel *model)
{
    auto *strip = new HIconListView(tab);
    strip->setObjectName(QStringLiteral("photoStrip"));
    strip->setListItemDelegate(new TnListItemDelegate(strip, TnListItemDelegate::STYLE_DEFAULT));
    strip->setSpacing(8);
    // A contiguous selection is one run of rows, the form in which HIconListModel::moveRows takes
    // a move (first, last, to).
    strip->setSelectionMode(QAbstractItemView::ContiguousSelection);
    strip->setDragDropMode(QAbstractItemView::DragDrop);
    strip->setToolTipEnabled(true);
    strip->setRemoveButtonEnabled(true);
    strip->setPressPicksOneOfAll(true);
    strip->setListModel(model);
    return strip;
}

GraphicsView *createCanvas(QWidget *tab, QObject *filter)
{
    auto *view = new GraphicsView(tab);
    view->setObjectName(QStringLiteral("tabWorkArea"));
    view->setAcceptDrops(true);
    // Both are watched because filterCanvasEvent takes resizes from the view itself but drags and
    // drops from its viewport.
    view->installEventFilter(filter);
    view->viewport()->installEventFilter(filter);
    view->setMouseEventEnabledWhenDragScrolling(true);
    return view;
}

void layOutTab(QWidget *tab, QWidget *strip, QWidget *canvas, QWidget *panel, QWidget *bar)
{
    auto *left = new QVBoxLayout;
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(0);
    left->addWidget(strip, 0);
    left->addWidget(canvas, 1);
    auto *right = new QVBoxLayout;
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(0);
    right->addWidget(panel, 1);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addLayout(left, 1);
    row->addLayout(right, 0);
    // The tab must not have a layout yet, as Qt refuses to install a second one. Installing this
    // one also makes the strip, canvas, panel and bar children of the tab. The stretch factors
    // give spare width to the left column and spare height to the canvas.
    auto *layout = new QVBoxLayout(tab);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(row, 1);
    layout->addWidget(bar, 0);
}

ZoomNavigationWidget *createNavigation(GraphicsView *view)
{
    ZoomNavigationWidget *navigation = ViewerWidgetRegistry::createZoomNavigation(view);
    if (!navigation)
        return nullptr;
    navigation->setViewSize(QSize(130, 130));
    navigation->hide();
    // The view's visible rectangle drives the navigator's clip and a moved clip drives the view;
    // fast mode lasts from the start of a navigator drag to its end.
    QObject::connect(view, &GraphicsView::visualRectChanged, navigation, &ZoomNavigationWidget::setClipRect);
    QObject::connect(navigation, &ZoomNavigationWidget::dragStarted, view, &GraphicsView::enterFastMode);
    QObject::connect(navigation, &ZoomNavigationWidget::dragFinished, view, &GraphicsView::leaveFastMode);
    QObject::connect(navigation, &ZoomNavigationWidget::clipChanged, view, &GraphicsView::setVisualRect);
    return navigation;
}

void coverWhileReading(CommWidget *tab, HIconListModel *model)
{
    QObject::connect(model, &HIconListModel::filesLoading, tab, [tab](bool loading) {
        if (loading)
            tab->showWaiting(false, 500);
        else
            tab->hideWaiting();
    });
}

void showToast(QWidget *widget, const QString &text)
{
    CoToast::showReport(widget, text);
}

void addPasteKeys(QWidget *tab, const std::function<void(const QMimeData &)> &paste)
{
    auto *action = new QAction(tab);
    action->setObjectName(QStringLiteral("pasteAction"));
    action->setShortcuts({QKeySequence(QKeySequence::Paste), QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_V)});
    // The keys work while the tab or a widget inside it has the focus. The action keeps its own
    // copy of paste, so whatever paste refers to must live as long as the tab.
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(action, &QAction::triggered, tab, [paste] {
        if (const QMimeData *data = QApplication::clipboard()->mimeData())
            paste(*data);
    });
    tab->addAction(action);
}

bool filterCanvasEvent(GraphicsView *view, ZoomNavigationWidget *navigation, QObject *watched, QEvent *event,
                       const std::function<void(const QMimeData &)> &drop)
{
    // The filter is installed while the tab is still making the view.
    if (!view)
        return false;
    if (watched == view && event->type() == QEvent::Resize) {
        const QSize size = static_cast<QResizeEvent *>(event)->size();
        if (navigation)
            navigation->setAnchorPoint(size.width(), size.height());
        // False lets the view handle its own resize as well.
        return false;
    }
    return watched == view->viewport() && MimeUtils::handleCopyDrop(event, drop);
}

void updateZoomRange(ZoomSlider *slider, GraphicsView *view)
{
    slider->updateRangeFor(view);
    view->setZoomRange(slider->minimum(), slider->maximum());
}

void keepFitOnResize(ZoomSlider *slider, GraphicsView *view)
{
    // Asked before the range is updated, since the new range belongs to the new size and the old
    // zoom would no longer compare as fitted. A zoom the user chose is left as it is, within the
    // new range.
    const bool atFit = slider->isFit(view->zoom());
    updateZoomRange(slider, view);
    if (atFit)
        view->setZoom(slider->fitValue());
}

void updateCaptionControls(const QList<QWidget *> &styleControls, QLineEdit *text, bool on, int rows,
                           int selectedRows, const QString &selectedCaption)
{
    {
        // Blocked only for this block, so filling in the caption is not taken for typing, while
        // later edits signal as usual.
        const QSignalBlocker blocker(text);
        text->setText(selectedRows == 1 ? selectedCaption : QString());
    }
    for (QWidget *control : styleControls) {
        control->setVisible(on);
        // With captions off the enabled state is left alone and is set again by the next call with
        // on true. With 3 rows and 2 selected, the style controls are enabled but the text is
        // empty and disabled.
        if (on)
            control->setEnabled(rows > 0);
    }
    text->setVisible(on);
    if (on)
        text->setEnabled(rows > 0 && selectedRows == 1);
}

bool pressOnCanvas(HIconListView *strip, HIconListContextMenuHelper *menu, GraphicsView *view,
                   const QModelIndex &index, Qt::MouseButton button, const QPointF &scenePos, QPoint *globalPos)
{
    QItemSelectionModel *selection = strip->selectionModel();
    auto selectAlone = [&] {
        // Clears the current index too, so a press beside every photo leaves neither a selection
        // nor a current row.
        selection->clear();
        if (index.isValid()) {
            selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
            strip->scrollTo(index, QAbstractItemView::EnsureVisible);
        }
    };
    if (button == Qt::LeftButton) {
        selectAlone();
        return false;
    }
    if (button != Qt::RightButton)
        return false;
    // A right press on a photo already selected keeps the whole selection, so the menu opens with
    // all the selected photos still selected.
    if (!index.isValid() || !selection->isSelected(index))
        selectAlone();
    // The menu takes a position in the strip's viewport, so the scene point goes through the
    // canvas viewport to the screen and from there to the strip.
    const QPoint global = view->viewport()->mapToGlobal(view->mapFromScene(scenePos));
    if (index.isValid()) {
        menu->showMenu(strip->viewport()->mapFromGlobal(global));
        return false;
    }
    // Written only when true is returned; in the other cases the caller's point is untouched.
    if (globalPos)
        *globalPos = global;
    return true;
}

} // namespace ToolTabParts
