#pragma once

#include "Curve.h"
#include "EditorChannelHistory.h"
#include "Lut.h"

#include <QFrame>
#include <QMap>

// The square plot in which the user edits a tone curve of four channels (composite,
// red, green, blue): a press adds a point or grabs the one under the cursor, a drag
// moves it between its neighbours, Delete removes the highlighted middle point.
// Each channel keeps its own undo history (no length limit); a drag records one step
// when it ends. Curve files (".acv") come in through the load dialog or a drop and go
// out through the save dialog.
//
// The host owns the buttons around it: it calls setChannel, undo, redo and reset,
// connects its load and save buttons to loadCurve and saveCurve, reads curve() on
// every curveChanged(), and enables its undo, redo and reset buttons from
// curveStateChanged().
class EditorCurveFrame : public QFrame
{
    Q_OBJECT

public:
    explicit EditorCurveFrame(QWidget *parent = nullptr);
    ~EditorCurveFrame() override;

    // 280 x 280 plus the contents margins; also the minimum size.
    QSize sizeHint() const override;

    int channel() const { return mChannel; }
    // Makes channel 0 to 3 current, drops the highlight and any drag.
    void setChannel(int channel);
    void emitStateChanged();
    // The current channel back to the identity, as one history step.
    void reset();
    void undo();
    void redo();

    Curve curve() const { return mCurve; }
    // Replaces the curve as it is shown; the histories stay, nothing is emitted.
    void setCurve(const Curve &curve);
    Lut lut() const;
    // Whether any channel differs from the identity.
    bool isModified() const;
    // Everything back to the constructed state; emits curveStateChanged only.
    void clear();

    // Level to plot pixel and back, relative to the plot's top left corner. With an
    // empty plot (contents 24 pixels or less) the pixel-to-level mappings give 0.
    float log2phyX(int value) const;
    float log2phyY(int value) const;
    int phy2logX(int x) const;
    int phy2logY(int y) const;
    // The key of the current channel's point nearest to the plot pixel, within 11
    // pixels; -1 for none.
    int nearPoint(int x, int y) const;
    // Records the current channel as a history step unless it equals the current entry.
    void addHistory();

    // The key of the point drawn as selected, -1 for none.
    int highlightedPoint() const { return mHighlight; }

public Q_SLOTS:
    void saveCurve();
    void loadCurve();

Q_SIGNALS:
    void curveChanged();
    void curveStateChanged(int channel, int undoCount, int redoCount, bool canReset);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private Q_SLOTS:
    void onShortcutActivated();

private:
    // The plot's width and height, 0 when the contents leave no room for it.
    int _plotWidth() const;
    int _plotHeight() const;
    QPoint _plotPosition(const QPoint &widgetPosition) const;
    Curve::Channel &_current();
    void _resetHistories();
    void _step(int delta);
    void _dropState();
    void _showToast(const QString &text);

    Curve mCurve;
    int mChannel = 0;
    bool mDragging = false;
    int mMovableLow = 0;
    int mMovableHigh = 255;
    int mHighlight = -1;
    int mLastX = 0;
    int mLastY = 0;
    double mGrabX = 0;
    double mGrabY = 0;
    QMap<int, int> mOtherPoints;
    EditorChannelHistory<Curve::Channel> mHistory[4];
    QString mLastFolder;
};
