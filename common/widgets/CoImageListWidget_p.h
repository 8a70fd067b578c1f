/*
 * Holds the cell records and the inner widget behind the image list. The outer widget reads and
 * writes the fields directly, so whoever changes one that affects geometry must run relayout, and
 * one that affects only looks needs update. Cell rectangles are in the widget's own coordinates
 * and are valid once layoutCells has run.
 */
#pragma once

#include "CoImageListWidget.h"

#include <QFont>
#include <QPointer>
#include <QRect>

namespace CoImageListWidgetPrivate {

struct ImageListCell {
    QString group; // the group's name on its first entry, else empty
    // Null unless the cell starts a named group and groupVisible is on.
    QRect headerRect;
    int row = 0;
    int column = 0;
    // Covers the cell, its share of the spacing and the row's header strip.
    QRect hitRect;
    QRect cellRect;
    QString name;
    QString filePath;
    QRect imageRect;
    QRect nameRect;
    QColor color;
    // Handed unchanged to the delegate's drawImage.
    QVariant userData;
};

// Lays out, paints and handles the mouse for the cells of an image list.
class ListWidget : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QColor normalColor MEMBER normalColor WRITE setNormalColor)
    Q_PROPERTY(QColor hoverColor MEMBER hoverColor WRITE setHoverColor)
    Q_PROPERTY(QColor selectedColor MEMBER selectedColor WRITE setSelectedColor)
    Q_PROPERTY(QColor imageBackgroundColor MEMBER imageBackgroundColor WRITE setImageBackgroundColor)
    Q_PROPERTY(QColor nameColor MEMBER nameColor WRITE setNameColor)
    Q_PROPERTY(QColor groupColor MEMBER groupColor WRITE setGroupColor)

public:
    explicit ListWidget(QWidget *parent = nullptr);
    ~ListWidget() override;

    void setNormalColor(const QColor &c) { normalColor = c; update(); }
    void setHoverColor(const QColor &c) { hoverColor = c; update(); }
    void setSelectedColor(const QColor &c) { selectedColor = c; update(); }
    void setImageBackgroundColor(const QColor &c) { imageBackgroundColor = c; update(); }
    void setNameColor(const QColor &c) { nameColor = c; update(); }
    void setGroupColor(const QColor &c) { groupColor = c; update(); }

    void setData(const QList<CoImageListGroup> &groups);
    void layoutCells(int width);
    void relayout();
    int cellAt(const QPoint &pos) const;
    QString pathAt(int index) const;
    int currentIndex() const;
    QSize sizeHint() const override;

    QColor normalColor = Qt::transparent;
    QColor hoverColor = Qt::white;
    QColor selectedColor = Qt::blue;
    QColor imageBackgroundColor = Qt::transparent;
    QColor nameColor = Qt::black;
    QColor groupColor = Qt::black;
    QFont listFont;
    // Its height feeds sizeHint and through it the widget's fixed height.
    QRect contentRect;
    QSize imageSize = QSize(100, 100);
    // Taken off the picture's clip on both sides: width left and right, height above and below.
    QSize imageMargin = QSize(0, 0);
    int columnCount = 3;
    bool nameVisible = false;
    bool nameOverlap = false;
    bool groupVisible = false;
    int hoverIndex = 0;
    // Index into cells, or -1 for no selection.
    int selectedIndex = 0;
    bool clicked = false;
    // When false, the hover keeps following the pointer after a click.
    bool clickedEnabled = true;
    bool tracking = true;
    QList<ImageListCell> cells;
    // Turns null if the delegate is destroyed elsewhere, which paintEvent checks for.
    QPointer<CoImageListItemDelegate> painter;

public Q_SLOTS:
    void onImageLoaded(QString path);

Q_SIGNALS:
    void fileSelected(QString filePath, bool doubleClick);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void _hoverBackToSelection();
};

} // namespace CoImageListWidgetPrivate
