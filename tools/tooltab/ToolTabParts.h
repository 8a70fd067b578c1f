#pragma once

#include <QList>
#include <QModelIndex>
#include <QPointF>

#include <functional>

class CommWidget;
class GraphicsView;
class HIconListContextMenuHelper;
class HIconListModel;
class HIconListView;
class QEvent;
class QLineEdit;
class QMimeData;
class QObject;
class QPoint;
class QString;
class QWidget;
class ZoomNavigationWidget;
class ZoomSlider;

// The parts that the tool tabs with a photo strip over a canvas (Combine, Print)
// build alike.
namespace ToolTabParts {

// The strip at the top: thumbnail cells 8 apart, contiguous selection, drags into
// and out of it, tool tips and the cells' remove button, over model.
HIconListView *createPhotoStrip(QWidget *tab, HIconListModel *model);
// The canvas ("tabWorkArea"): takes drops with the drop-a-photo hint, hands mouse
// events to the scene while it drag-scrolls; filter watches it and its viewport.
GraphicsView *createCanvas(QWidget *tab, QObject *filter);
// Strip above canvas on the left, panel on the right, bar below all.
void layOutTab(QWidget *tab, QWidget *strip, QWidget *canvas, QWidget *panel, QWidget *bar);
// The viewer's navigator over the canvas (130 x 130, hidden), wired both ways;
// null without the viewer.
ZoomNavigationWidget *createNavigation(GraphicsView *view);

// The window's busy overlay over tab while model reads the files of a load off the
// window's thread (its spinner after half a second), gone once the last are read.
void coverWhileReading(CommWidget *tab, HIconListModel *model);

// A tab's message in a toast over widget, long enough to be read (a message of a
// batch of added files names each file left out and each damaged photo on a line
// of its own); nothing for an empty text.
void showToast(QWidget *widget, const QString &text);

// The paste keys (Ctrl+V, Ctrl+Shift+V) on the tab, for a tab without the sharing
// area's clipboard entry: the clipboard's data goes to paste.
void addPasteKeys(QWidget *tab, const std::function<void(const QMimeData &)> &paste);
// The tab's filter of its canvas: a resize of the view moves the navigator's anchor
// (the event goes on); drags over the viewport are taken as copies and a drop's data
// goes to drop. True when the event is consumed.
bool filterCanvasEvent(GraphicsView *view, ZoomNavigationWidget *navigation, QObject *watched, QEvent *event,
                       const std::function<void(const QMimeData &)> &drop);
// The slider's range for the view's scene, handed to the view too.
void updateZoomRange(ZoomSlider *slider, GraphicsView *view);
// After a resize of the view: a view at the fit zoom stays fitted.
void keepFitOnResize(ZoomSlider *slider, GraphicsView *view);

// The caption controls of the panel: the text of the one selected photo (empty
// without exactly one, set without a change signal); the size, font, colour and
// text shown only while captions are on, then usable with photos in the list, the
// text only with exactly one photo selected.
void updateCaptionControls(const QList<QWidget *> &styleControls, QLineEdit *text, bool on, int rows,
                           int selectedRows, const QString &selectedCaption);

// A press on the canvas at scenePos over the photo at index (invalid: beside every
// photo), as the strip's selection and menus take it: a left press selects the photo
// alone (or nothing); a right press selects an unselected photo alone and opens the
// strip's menu for it. Returns true for a right press beside every photo, whose
// menu the caller opens at *globalPos.
bool pressOnCanvas(HIconListView *strip, HIconListContextMenuHelper *menu, GraphicsView *view,
                   const QModelIndex &index, Qt::MouseButton button, const QPointF &scenePos, QPoint *globalPos);

} // namespace ToolTabParts
