#pragma once

#include <QCursor>
#include <QGraphicsObject>
#include <QMap>
#include <QPixmap>
#include <QVariantMap>

class GraphicsView;
class QGraphicsSceneMouseEvent;
class QTimer;

// A copy of the pixmap turned by angle degrees about its centre, same pixel size.
QPixmap rotatedPixmap(const QPixmap &pixmap, double angle);
// A cursor of the pixmap with its hot spot at the centre, in logical pixels.
QCursor centredCursor(const QPixmap &pixmap);

// Two horizontal and two vertical lines across the canvas over the stretch preview,
// dragged one at a time, or together by dragging between them. A line with value h
// lies at local y = -h, one with value v at local x = -v: positive values lie above
// or left of the band's centre. The band talks to its users only in variant maps.
class EditorStretchRubberBand : public QGraphicsObject
{
    Q_OBJECT

public:
    // Hit flags of findHandle().
    enum Handle {
        HandleH1 = 0x80,
        HandleH2 = 0x40,
        HandleV1 = 0x20,
        HandleV2 = 0x10,
        LineMask = 0xF0,
        InsideH = 0x200,
        InsideV = 0x400,
    };
    static constexpr int kShowShortlyMs = 2000;

    explicit EditorStretchRubberBand(QGraphicsItem *parent = nullptr);

    int mode() const { return mMode; }
    void setMode(int mode);
    QRectF rect() const { return mRect; }
    void setRect(const QRectF &rect);
    void resetNodes();
    void setGraphicsView(GraphicsView *view);
    GraphicsView *graphicsView() const { return mView; }
    double zoom() const;

    double h1() const { return mH1; }
    double h2() const { return mH2; }
    double v1() const { return mV1; }
    double v2() const { return mV2; }

    QVariantMap parameters() const;
    void setBand(const QVariantMap &band);
    void setParameters(const QVariantMap &parameters);
    void showShortly();
    void reset();
    void setGraphicsViewCursor(Qt::CursorShape id);
    QTimer *shortTimer() const { return mTimer; }

    int findHandle(const QPointF &localPoint) const;
    bool adjustLines(const QPointF &localPoint, const QPointF &scenePoint);
    bool mouseEvent(QGraphicsSceneMouseEvent *event);
    void enterEvent();
    void leaveEvent();

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    // The custom cursors by shape id: the cross (2) for turning, the vertical size
    // cursor (5) over a horizontal line, the horizontal one (6) over a vertical line.
    QCursor customCursor(int id) const { return mCursors.value(id); }

public Q_SLOTS:
    void onTimeout();

Q_SIGNALS:
    void changed();
    void commit();

private:
    void updateCursors();
    bool setLine(double &line, double value, double low, double high);

    GraphicsView *mView = nullptr;
    QRectF mRect;
    int mMode = 1;
    double mH1 = -10000;
    double mH2 = 0;
    double mV1 = 0;
    double mV2 = 0;
    bool mPressed = false;
    int mActive = 0;
    int mLastFlags = 0;
    double mLastPoint = 0;
    QPointF mPressLocal;
    QPointF mPressScene;
    QPointF mMoveOffset;
    QMap<int, QCursor> mCursors;
    int mCursorId = 0;
    bool mHover = false;
    QTimer *mTimer;
};
