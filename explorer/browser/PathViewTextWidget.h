#pragma once

#include "FSPathInfo.h"

#include <QColor>
#include <QList>
#include <QRect>
#include <QSize>
#include <QWidget>

// The breadcrumb of a location: one clickable text per component with the
// separator between them. When it does not fit, the leading components give way
// to "..." at the left, the first partly covered one cut at a character. A click
// on a component selects the location up to it.
class PathViewTextWidget : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QColor hoverTextColor READ hoverTextColor WRITE setHoverTextColor)
    Q_PROPERTY(QColor pressedTextColor READ pressedTextColor WRITE setPressedTextColor)
    Q_PROPERTY(QColor pressedBackgroundColor READ pressedBackgroundColor WRITE setPressedBackgroundColor)

public:
    struct Item
    {
        QRect rect; // widget coordinates
        QString text;
        bool visible = true;
    };

    explicit PathViewTextWidget(QWidget *parent = nullptr);

    void setPathInfo(const FS::PathInfo &location);
    FS::PathInfo pathInfo() const { return mPathInfo; }
    // Takes effect at the next layout (a new location or a resize).
    void setTextEnabled(bool enabled);
    bool isTextEnabled() const { return mTextEnabled; }

    QColor hoverTextColor() const { return mHoverTextColor; }
    void setHoverTextColor(const QColor &color);
    QColor pressedTextColor() const { return mPressedTextColor; }
    void setPressedTextColor(const QColor &color);
    QColor pressedBackgroundColor() const { return mPressedBackgroundColor; }
    void setPressedBackgroundColor(const QColor &color);

    QSize sizeHint() const override;
    // The visible item at the point, else -1.
    int indexFromPosition(int x, int y) const;

    const QList<Item> &items() const { return mItems; }
    bool isElided() const { return mElided; }
    int ellipsisWidth() const { return mEllipsisWidth; }

Q_SIGNALS:
    void pathSelected(FS::PathInfo pathInfo);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateItemList();

    FS::PathInfo mPathInfo;
    bool mTextEnabled = true;
    QList<Item> mItems;
    QSize mPreferredSize;
    int mWidth = 0;
    QString mEllipsis;
    int mEllipsisWidth = 0;
    bool mElided = false;
    int mPressedIndex = -1;
    int mHoveredIndex = -1;
    QColor mHoverTextColor;
    QColor mPressedTextColor;
    QColor mPressedBackgroundColor;
};
