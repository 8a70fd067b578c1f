#pragma once

#include <QColor>
#include <QFrame>
#include <QList>
#include <QVariantMap>

class QAbstractScrollArea;
class TutorialContentItem;

// The tutorial column of the start screen: every tutorial of the tutorial file as
// one content item, stacked in file order, in a fixed-width frame inside a
// vertical scroll area. Routes the pointer to the item under it, keeps the hovered
// item, hands the items the colours of its style sheet when shown, and scrolls to
// an entry picked in a tutorial list.
class TutorialContentFrame : public QFrame
{
    Q_OBJECT
    Q_PROPERTY(QColor separatorColor READ separatorColor WRITE setSeparatorColor)
    Q_PROPERTY(QColor titleLineColor READ titleLineColor WRITE setTitleLineColor)
    Q_PROPERTY(QColor titleColor READ titleColor WRITE setTitleColor)
    Q_PROPERTY(QColor locationColor READ locationColor WRITE setLocationColor)
    Q_PROPERTY(QColor locationNameColor READ locationNameColor WRITE setLocationNameColor)
    Q_PROPERTY(QColor labelTextColor READ labelTextColor WRITE setLabelTextColor)
    Q_PROPERTY(QColor labelSelTextColor READ labelSelTextColor WRITE setLabelSelTextColor)

public:
    static constexpr int kWidth = 606;

    // The parent is the scroll area that shows the frame.
    explicit TutorialContentFrame(QWidget *parent);

    void makeContents();
    int addContents(const QMap<QString, QVariant> &content, int top);
    void selectIndex(int index);
    void scrollContent(int index);
    int contentPos(int index) const;
    void handleMove(const QPoint &pos);

    QList<TutorialContentItem *> items() const { return mItems; }
    int hoverIndex() const { return mHoverIndex; }

    QColor separatorColor() const { return mSeparatorColor; }
    void setSeparatorColor(const QColor &color) { mSeparatorColor = color; }
    QColor titleLineColor() const { return mTitleLineColor; }
    void setTitleLineColor(const QColor &color) { mTitleLineColor = color; }
    QColor titleColor() const { return mTitleColor; }
    void setTitleColor(const QColor &color) { mTitleColor = color; }
    QColor locationColor() const { return mLocationColor; }
    void setLocationColor(const QColor &color) { mLocationColor = color; }
    QColor locationNameColor() const { return mLocationNameColor; }
    void setLocationNameColor(const QColor &color) { mLocationNameColor = color; }
    QColor labelTextColor() const { return mLabelTextColor; }
    void setLabelTextColor(const QColor &color) { mLabelTextColor = color; }
    QColor labelSelTextColor() const { return mLabelSelTextColor; }
    void setLabelSelTextColor(const QColor &color) { mLabelSelTextColor = color; }

protected:
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private Q_SLOTS:
    void onUpdate(QRect r);

private:
    int _itemAt(const QPoint &pos) const;
    void _leaveHovered();

    QList<TutorialContentItem *> mItems;
    int mHoverIndex = -1;
    QAbstractScrollArea *mScrollArea = nullptr;
    QColor mSeparatorColor;
    QColor mTitleLineColor;
    QColor mTitleColor;
    QColor mLocationColor;
    QColor mLocationNameColor;
    QColor mLabelTextColor;
    QColor mLabelSelTextColor;
};
