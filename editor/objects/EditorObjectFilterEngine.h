#pragma once

#include "ActionProperty.h"

#include <QImage>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QTimer>

class FilterProcessor;
class FilterWorker;

// The non-visual half of a filter object: its effect type, strength and shape,
// its title, and its renderings. Requests are gathered by a 100 ms single-shot
// timer; at most one rendering runs at a time, on the filter controller thread,
// and a request with the geometry of the last finished rendering and neither flag
// renders nothing. Each rendering comes back through imageUpdated. GUI thread.
class EditorObjectFilterEngine : public QObject
{
    Q_OBJECT

public:
    explicit EditorObjectFilterEngine(QObject *parent = nullptr);
    // With a worker of the caller's (tests); the engine owns it.
    EditorObjectFilterEngine(FilterWorker *worker, QObject *parent);
    // Deletes the processor first, which cancels and waits for a running rendering,
    // and then the worker that rendering used.
    ~EditorObjectFilterEngine() override;

    QString filterType() const { return mFilterType; }
    // Emits both title signals when the type changes.
    void setFilterType(const QString &type);
    int filterStrength() const { return mStrength; }
    void setFilterStrength(int strength) { mStrength = strength; }
    QString filterShape() const { return mShape; }
    void setFilterShape(const QString &shape) { mShape = shape; }

    QString itemName() const;
    QString titleText() const;
    // The type's theme picture scaled to size; empty for an unknown type.
    QImage titleImage(const QSize &size) const;

    QRectF renderedRect() const { return mRenderedRect; }
    bool isRendering() const { return mBusy; }

public Q_SLOTS:
    void requestUpdate(QImage srcImage, QPointF pos, QRectF rect, int angle, bool srcImageChanged, bool force);

Q_SIGNALS:
    // A finished rendering (null for an unknown type or an empty rectangle); after
    // a failed or cancelled one, the previous rendering again.
    void imageUpdated(QImage image);
    void titleTextChanged();
    void titleImageChanged();

private Q_SLOTS:
    void onTimeout();
    void onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult);

private:
    QTimer mTimer;
    QImage mSourceImage;
    QPointF mRequestedPos;
    QRectF mRequestedRect;
    int mRequestedAngle = 0;
    QPointF mRenderedPos;
    QRectF mRenderedRect;
    int mRenderedAngle = 0;
    bool mBusy = false;
    QString mFilterType;
    int mStrength = 50;
    QString mShape;
    FilterProcessor *mProcessor = nullptr;
    FilterWorker *mWorker = nullptr;
    QImage mRendering;
};
