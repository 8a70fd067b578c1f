#pragma once

#include "CoBrush.h"
#include "GraphicsObject.h"

#include <QColor>
#include <QFont>
#include <QModelIndex>
#include <QPointer>
#include <QRect>
#include <QSize>

class CombineListModel;
class GraphicsView;
class QGraphicsSceneMouseEvent;
class QItemSelectionModel;

// The canvas item of the Combine tab: lays the pictures of the list out as one
// picture (joined downwards, side by side or as a tile grid) and paints it, the
// background fill, each picture in its cell with rounded corners, the title strips
// and, on screen only, frames around the selected pictures. One scene unit is one
// pixel of the output; the item is centred on the scene origin. It owns the layout
// settings ("Combine/..."), read when it is made and written when one changes.
class CombineGraphicsItem : public GraphicsObject
{
    Q_OBJECT

public:
    enum CombineType { Vertical = 0, Horizontal = 1, Checker = 2 };
    enum SizeType { CustomSize = 0, OriginalSize = 1, FirstSize = 2 };

    // Reasons of a relayout, as itemChanged reports them.
    enum ChangeCode {
        CombineTypeChanged = 0,
        SizeTypeChanged = 1,
        MarginChanged = 2,
        CustomSizeChanged = 3,
        SpacingChanged = 4,
        TitleChanged = 5,
        ColumnCountChanged = 6,
        OrderChanged = 7,
        RowCountChanged = 8,
    };

    // The bounds of the settings, which the panel's controls offer.
    static constexpr int kMinColumns = 1;
    static constexpr int kMaxColumns = 30;
    static constexpr int kMinCustomSize = 24;
    static constexpr int kMaxCustomSize = 2048;
    static constexpr int kMaxSpacing = 100;
    static constexpr int kMaxTitleSize = 100;
    // The largest output side, and the largest output image in bytes that Qt holds.
    static constexpr int kMaxOutputSide = 32767;
    static constexpr qint64 kMaxOutputBytes = 2147483647;

    explicit CombineGraphicsItem(GraphicsView *view, QGraphicsItem *parent = nullptr);

    void setListModel(CombineListModel *model);
    void setSelectionModel(QItemSelectionModel *selectionModel);
    CombineListModel *listModel() const { return mModel; }

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QRectF &exposedRect) override;
    // Paints area of the picture in output coordinates (origin at its top-left);
    // frames (on screen only) adds the selection frames and keeps the cells' scaled
    // copies for the next paint.
    void paintRect(QPainter *painter, const QRectF &area, bool frames);
    // Lays the list out, writing every row's cell; false (null rectangle, no cell
    // written) for an empty list or an output side beyond what an int holds.
    bool recalculateRect(QRect &rect);
    void updateRect(int code);

    // The whole picture at full size without selection frames, scaled down to fit
    // kMaxOutputSide per side and kMaxOutputBytes; null when there is nothing to
    // render or the image cannot be allocated.
    QImage renderImage();
    // The size renderImage makes for a picture of size.
    static QSize outputSize(const QSize &size);

    // A row's cell with its title strip, and its title strip, in scene coordinates.
    QRectF rectOfIndex(const QModelIndex &index) const;
    QRectF titleRectOfIndex(const QModelIndex &index) const;
    // A left or right press: emits itemClicked; true when it hit a row.
    bool mouseEvent(QGraphicsSceneMouseEvent *event);

    int combineType() const { return mCombineType; }
    int columnCount() const { return mColumnCount; }
    int sizeType() const { return mSizeType; }
    int verticalWidth() const { return mVerticalWidth; }
    int horizontalHeight() const { return mHorizontalHeight; }
    QSize checkerSize() const { return mCheckerSize; }
    int margin() const { return mMargin; }
    int spacing() const { return mSpacing; }
    int round() const { return mRound; }
    CoBrush backgroundBrush() const { return mBackgroundBrush; }
    bool titleTextEnabled() const { return mTitleTextEnabled; }
    QFont titleTextFont() const { return mTitleTextFont; }
    int titleTextSize() const { return mTitleTextSize; }
    QColor titleTextColor() const { return mTitleTextColor; }

public Q_SLOTS:
    void setCombineType(int combineType);
    void setColumnCount(int columnCount);
    void setSizeType(int sizeType);
    void setVerticalWidth(int width);
    void setHorizontalHeight(int height);
    void setCheckerSize(QSize size);
    void setMargin(int margin);
    void setSpacing(int spacing);
    void setRound(int round);
    void setBackgroundBrush(CoBrush brush);
    void setTitleTextEnabled(bool enabled);
    void setTitleTextFont(QFont font);
    void setTitleTextSize(int size);
    void setTitleTextColor(QColor color);
    void invalidate();

Q_SIGNALS:
    void itemChanged(QRect rect, int code);
    // The rounding, the background or the titles' font or colour changed; nothing
    // moved.
    void lookChanged();
    void itemClicked(QModelIndex index, Qt::MouseButton button, QPointF scenePos);

private Q_SLOTS:
    void onFileOrderChanged();
    void onFileRowCountChanged(int rowCount);
    void onSelectionChanged();

private:
    void _readSettings();
    int _titleHeight() const { return mTitleTextEnabled ? mTitleTextSize : 0; }

    GraphicsView *mView;
    QPointer<CombineListModel> mModel;
    QPointer<QItemSelectionModel> mSelectionModel;
    QRect mRect;
    int mCombineType = Vertical;
    int mColumnCount = 2;
    int mSizeType = CustomSize;
    int mVerticalWidth = 500;
    int mHorizontalHeight = 500;
    QSize mCheckerSize{500, 500};
    int mMargin = 0;
    int mSpacing = 0;
    int mRound = 0;
    CoBrush mBackgroundBrush;
    bool mTitleTextEnabled = false;
    QFont mTitleTextFont;
    int mTitleTextSize = 16;
    QColor mTitleTextColor = Qt::black;
};
