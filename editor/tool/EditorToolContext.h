#pragma once

#include "IMGImage.h"

#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QVariant>
#include <QVariantMap>

class CoColorMagnifier;
class EditorArea;
class EditorImageItem;
class EditorMaskItem;
class EditorObjectLayer;
class EditorPropertyBox;
class GraphicsImageCompareItem;
class GraphicsObject;
class GraphicsScene;
class GraphicsView;
class HistogramFrame;
class HistoryManager;
class QPointF;
class QWidget;

// What the tool framework and the tools ask of the editing context they work in:
// the canvas with the edited picture, its history, previews and comparisons, the
// waiting indicator and the hosts of the tool widgets. The editor tab's area is
// the one context; tools are handed it as an EditorArea, which they keep without
// knowing the tab, and reach what they need through of(). GUI thread only.
class EditorToolContext
{
public:
    // The context of an area, or null for null. The tab enters the conversion
    // when the library loads.
    static EditorToolContext *of(EditorArea *area);
    // The widget of an area (the parent of the widgets that tools put over it), or null.
    static QWidget *widgetOf(EditorArea *area);
    using Resolver = EditorToolContext *(*)(EditorArea *area);
    static bool setResolver(Resolver resolver);

    virtual ~EditorToolContext();

    // ---- parts ----
    virtual QWidget *contextWidget() = 0;
    virtual GraphicsView *graphicsView() const = 0;
    virtual GraphicsScene *graphicsScene() const = 0;
    virtual EditorImageItem *imageItem() = 0;
    virtual GraphicsImageCompareItem *previewItem() const = 0;
    // Null without the objects area.
    virtual EditorObjectLayer *objectControlItem() const = 0;
    virtual EditorMaskItem *maskItem() = 0;
    virtual HistoryManager *historyManager() const = 0;
    virtual EditorPropertyBox *propertyBox() const = 0;
    virtual CoColorMagnifier *colorMagnifier() const = 0;
    virtual HistogramFrame *histogramFrame() const = 0;

    // ---- the picture ----
    virtual QString imagePath() const = 0;
    virtual QString imageName() const = 0;
    virtual QImage qImage() const = 0;
    virtual IMG::Exif exif() const = 0;
    virtual QSize imageSize() const = 0;
    virtual QPoint imageDpi() const = 0;
    virtual void setImageDpi(int x, int y) = 0;
    virtual void setImage(const QImage &image, int animation) = 0;
    virtual QVariantMap historyProperties() const = 0;
    virtual void invalidateShadow() = 0;
    // The pixel under a scene position, in picture coordinates; invalid outside the picture.
    QVariant imagePosition(const QPointF &scenePos);
    bool objectLayerVisible() const;
    // Answers the visibility the object layer had before; false without objects.
    bool setObjectLayerVisible(bool visible);

    // ---- state ----
    virtual bool taskProgressEnabled() const = 0;
    virtual void setTaskProgressEnabled(bool enabled) = 0;
    virtual bool isWaiting() const = 0;
    // Answers whether saving was blocked before.
    virtual bool blockSave(bool block) = 0;

    // ---- items and display ----
    virtual void addGraphicsItem(GraphicsObject *item) = 0;
    virtual void removeGraphicsItem(GraphicsObject *item) = 0;
    virtual void updateHistogramFramePosition() = 0;
    virtual void setPreviewMode(bool on, bool draft) = 0;
    virtual void showCompareLabel(bool original) = 0;
    virtual void hideCompareLabel() = 0;
    virtual void showWaiting(bool useProgress = true, int delay = 500) = 0;
    virtual void hideWaiting() = 0;
    virtual void setWaitingProgress(int value) = 0;
    virtual void setWaitingCancelable(bool cancelable) = 0;
};
