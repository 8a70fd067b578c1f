#pragma once

#include <QDialog>
#include <QFrame>
#include <QList>
#include <QMap>
#include <QPixmap>

class QCheckBox;
class QDialogButtonBox;
class QLabel;
class CoClickableLabel;

// Six rows, one per rating from no stars to five stars, each with a check box, a
// picture of its stars and the number of files rated so. The mask has bit r set
// for every checked row r.
class ListRatingFrame : public QFrame
{
    Q_OBJECT

public:
    static constexpr int RowCount = 6;
    // The file model's counter of rating r.
    static constexpr int CounterKeyBase = 100;

    explicit ListRatingFrame(QWidget *parent = nullptr);

    int ratingMask() const;
    // Checks row r exactly when bit r is set; emits nothing.
    void setRatingMask(int mask);
    // Each row shows its counter (0 when the map has none).
    void setCounterMap(const QMap<int, int> &counters);

    // Five stars side by side on a transparent image, the first lit ones from the
    // lit theme image and the rest from the unlit one, at the unlit image's pixel
    // ratio. lit 0 or less lights none, above 5 all.
    static QPixmap starsPixmap(const QString &unlitImage, const QString &litImage, int lit);

    QCheckBox *checkBox(int row) const { return mCheckBoxes.value(row); }
    CoClickableLabel *starLabel(int row) const { return mStarLabels.value(row); }
    QLabel *countLabel(int row) const { return mCountLabels.value(row); }

Q_SIGNALS:
    // A click of the user on a box or a star picture.
    void changed(int ratingMask);

private Q_SLOTS:
    void onCheckBoxClicked();

private:
    QList<QCheckBox *> mCheckBoxes;
    QList<CoClickableLabel *> mStarLabels;
    QList<QLabel *> mCountLabels;
};

// The rating filter of the viewer's list: the rating rows with Ok and Cancel; Ok
// needs at least one checked row.
class ListRatingFilterDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ListRatingFilterDialog(QWidget *parent = nullptr);

    int ratingMask() const;
    void setRatingMask(int mask);
    void setCounterMap(const QMap<int, int> &counters);

    ListRatingFrame *frame() const { return mFrame; }
    QDialogButtonBox *buttonBox() const { return mButtons; }

public Q_SLOTS:
    void onRatingChanged();

private:
    ListRatingFrame *mFrame = nullptr;
    QDialogButtonBox *mButtons = nullptr;
};
