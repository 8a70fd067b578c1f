#pragma once

#include <QAbstractButton>
#include <QBrush>
#include <QColor>
#include <QImage>
#include <QList>
#include <QStringList>
#include <QVector>

class CoIconButton;
class CoImageListItem;
class CoImageListItemDelegate;
class CoImageListWidget;
class CoPopup;
class CoSliderBox;
class QDialogButtonBox;
class QGridLayout;
class QWidget;

// The face shared by the colour, pattern and texture buttons: the value over the
// transparency backdrop inside a frame, thicker while the button carries the
// "_selected" mark; a grey outline at 30 % when disabled.
class CoSwatchButton : public QAbstractButton
{
    Q_OBJECT
    Q_PROPERTY(QColor borderColor READ borderColor WRITE setBorderColor)

public:
    explicit CoSwatchButton(QWidget *parent = nullptr);

    QColor borderColor() const { return mBorderColor; }
    void setBorderColor(const QColor &color);
    bool hasTracking() const { return mTracking; }
    void setTracking(bool tracking) { mTracking = tracking; }
    void setNarrowSizeHint() { mHintWidth = 50; }
    void setWideSizeHint() { mHintWidth = 80; }
    QSize sizeHint() const override { return QSize(mHintWidth, 24); }

protected:
    // Opens a popup of this button: deleted on close, below the button and centred.
    void showPopup(CoPopup *popup);
    // Re-renders what the face shows; run on every resize.
    virtual void updateFace() {}
    void resizeEvent(QResizeEvent *event) override;
    // What fills the face; Qt::NoBrush shows only the backdrop.
    virtual QBrush faceBrush() const = 0;
    // A brush of an image drawn one image pixel per device pixel from the face's corner.
    QBrush tileBrush(const QImage &image) const;
    void paintEvent(QPaintEvent *event) override;

    bool mTracking = false;

private:
    QColor mBorderColor = QColor(128, 128, 128, 255);
    int mHintWidth = 66;
};

// The parts the pattern and texture popups share.
namespace CoSwatchPopup {

// The list of a popup: 64-pixel images in five columns, names shown only under
// test, painted by delegate (which the list takes).
CoImageListWidget *newList(QWidget *content, CoImageListItemDelegate *delegate);
// The files of a library folder matching filter, in name order; a foreign folder
// is cut off after 10000.
QStringList listFiles(const QString &folder, const QString &filter);
// Orders list entries by key, keeping the order of equal keys.
void sortByKey(QList<CoImageListItem> &entries);
// Sets each box to its value without a signal.
void setValues(const QList<CoSliderBox *> &boxes, const QVector<double> &values);
// Adds a label and an integer slider box to row `row` of the grid.
CoSliderBox *addBox(QGridLayout *grid, int row, const QString &label, double min, double stop, double max,
                    double value);
// OK, Cancel and restore, wired to the popup's accept and reject; the restore
// button comes back through `restore`.
QDialogButtonBox *addButtons(CoPopup *popup, QWidget *content, CoIconButton **restore);
// On close: 0 report nothing, 1 the current values, 2 the opening values (which
// undoes a tracked preview).
int closingReport(bool tracking, bool accepted, const CoImageListWidget *list);

} // namespace CoSwatchPopup
