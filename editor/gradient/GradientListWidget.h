#pragma once

#include "GradientItem.h"

#include <QFont>
#include <QList>
#include <QRect>
#include <QWidget>

namespace GradientButtonPrivate {

class GradientButton_P;

// The preset grid of the gradient popup: swatches of 47 x 47 at a pitch of 53,
// eight to a row, each file's presets on fresh rows closed by a dashed line; hover
// and selection outlines; names under the swatches in testing mode. Swatches are
// rendered on first paint and kept.
class ListWidget : public QWidget
{
    Q_OBJECT

public:
    // The gradients of the ".grd" file source, or with an empty source copies of the
    // store's presets.
    ListWidget(const QString &source, GradientButton_P *store, QWidget *parent = nullptr);

    // One file's gradients as cells, the first on row; the row where the next starts.
    int load(const QString &path, int row);
    void updateRect();
    void setTracking(bool on) { tracking = on; }
    // Removes the selected cell and numbers the rest afresh, eight to a row.
    void remove();
    // The top of the selected cell minus 6; 0 without a selection.
    int calcScroll();
    // The hovered cell's swatch; null without one.
    QRect thumbnailRect() const;
    QSize sizeHint() const override;

    QFont font;
    QRect contentRect;
    int hoverIndex = -1;
    // The popup reads and sets it as its last gradient index.
    int selectedIndex = -1;
    QList<GradientItem> items;
    // Whether hovering reports the hovered preset.
    bool tracking = false;

Q_SIGNALS:
    void gradientSelected(vSliderHandle color, vSliderHandle opacity, bool dblclk);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The first cell whose rectangle holds the point, edges included; -1 for none.
    int _cellAt(const QPointF &pos) const;
    void _emitCell(int index, bool dblclk);
    // Selects and reports the cell under a press; whether there was one.
    bool _pressCell(QMouseEvent *event, bool dblclk);
    static QImage _renderSwatch(const GradientItem &item, const QSize &size);
};

} // namespace GradientButtonPrivate
