#pragma once

#include <QFrame>
#include <QHash>

class EditorObjectItem;
class QAbstractButton;
class QButtonGroup;
class QSpinBox;

// The anchor panel at the top of the object dialog: which of nine points of the
// picture one object is pinned to (ids 1..9 row by row, the object's anchor
// numbers) and its offset from that point. Shown only for an object that has an
// anchor; the object itself moves when either changes.
class EditorObjectAnchorPropFrame : public QFrame
{
    Q_OBJECT

public:
    explicit EditorObjectAnchorPropFrame(QWidget *parent = nullptr);

    void setItem(EditorObjectItem *item);
    EditorObjectItem *item() const { return mItem; }
    // Shows the object's anchor and offset, or hides the frame when it has none.
    void refresh();

    QAbstractButton *anchorButton(int id) const { return mButtons.value(id); }
    QSpinBox *xSpinBox() const { return mXSpinBox; }
    QSpinBox *ySpinBox() const { return mYSpinBox; }

private Q_SLOTS:
    void onAnchorButtonClicked(int id);
    void onSpinBoxChanged(int value);

private:
    EditorObjectItem *mItem = nullptr;
    QButtonGroup *mGroup = nullptr;
    QHash<int, QAbstractButton *> mButtons;
    QSpinBox *mXSpinBox = nullptr;
    QSpinBox *mYSpinBox = nullptr;
};
