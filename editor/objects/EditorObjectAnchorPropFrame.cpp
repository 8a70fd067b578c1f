/*
 * Edits the anchor and offset of one object through nine radio buttons and two spin boxes. Data
 * flows both ways: refresh copies the object's values into the controls, and the two slots write
 * what the user changes back to the object. While refresh fills the spin boxes their signals are
 * blocked, so showing an offset does not alter it.
 */
#include "EditorObjectAnchorPropFrame.h"

#include "EditorObjectItem.h"
#include "WheelEventEater.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>

namespace
{

// Indexed by anchor id minus one, so the order must stay row by row like the ids. The macro only
// marks the keys for translation; the constructor looks them up with tr in the same context.
const char *const kAnchorKeys[9] = {
    QT_TRANSLATE_NOOP("EditorObjectAnchorPropFrame", "object/anchor.topleft"),
    QT_TRANSLATE_NOOP("EditorObjectAnchorPropFrame", "object/anchor.topcenter"),
    QT_TRANSLATE_NOOP("EditorObjectAnchorPropFrame", "object/anchor.topright"),
    QT_TRANSLATE_NOOP("EditorObjectAnchorPropFrame", "object/anchor.centerleft"),
    QT_TRANSLATE_NOOP("EditorObjectAnchorPropFrame", "object/anchor.centercenter"),
    QT_TRANSLATE_NOOP("EditorObjectAnchorPropFrame", "object/anchor.centerright"),
    QT_TRANSLATE_NOOP("EditorObjectAnchorPropFrame", "object/anchor.bottomleft"),
    QT_TRANSLATE_NOOP("EditorObjectAnchorPropFrame", "object/anchor.bottomcenter"),
    QT_TRANSLATE_NOOP("EditorObjectAnchorPropFrame", "object/anchor.bottomright"),
};

constexpr int kOffsetLimit = 10000;

} // namespace

EditorObjectAnchorPropFrame::EditorObjectAnchorPropFrame(QWidget *parent)
    : QFrame(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    auto *anchorFrame = new QFrame(this);
    anchorFrame->setObjectName(QStringLiteral("anchorFrame"));
    auto *grid = new QGridLayout(anchorFrame);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    mGroup = new QButtonGroup(this);
    mGroup->setExclusive(true);
    const QString point = tr("object/anchorpoint");
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            // Row 1, column 2 gives id 6, whose tooltip is entry 5, the centre right key.
            const int id = 3 * row + column + 1;
            auto *button = new QRadioButton(anchorFrame);
            button->setCheckable(true);
            button->setProperty("_style", QStringLiteral("minIcon"));
            button->setToolTip(point + QStringLiteral(" (") + tr(kAnchorKeys[id - 1]) + QLatin1Char(')'));
            grid->addWidget(button, row, column);
            mGroup->addButton(button, id);
            mButtons.insert(id, button);
        }
    }
    connect(mGroup, &QButtonGroup::idClicked, this, &EditorObjectAnchorPropFrame::onAnchorButtonClicked);
    layout->addWidget(anchorFrame);
    layout->addStretch(1);

    auto *offsets = new QGridLayout;
    offsets->setContentsMargins(0, 0, 0, 0);
    mXSpinBox = new QSpinBox(this);
    mYSpinBox = new QSpinBox(this);
    int row = 0;
    for (QSpinBox *box : { mXSpinBox, mYSpinBox }) {
        box->setRange(-kOffsetLimit, kOffsetLimit);
        WheelEventEater::instance()->addSpinBox(box);
        connect(box, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &EditorObjectAnchorPropFrame::onSpinBoxChanged);
        offsets->addWidget(new QLabel(row == 0 ? QStringLiteral("X") : QStringLiteral("Y"), this), row, 0);
        offsets->addWidget(box, row, 1);
        ++row;
    }
    layout->addLayout(offsets);
}

// The object is not owned and the pointer is a plain one, so pass null or another object before
// this one is destroyed.
void EditorObjectAnchorPropFrame::setItem(EditorObjectItem *item)
{
    mItem = item;
    refresh();
}

void EditorObjectAnchorPropFrame::refresh()
{
    if (!mItem || mItem->anchor() == EditorObjectItem::NoAnchor) {
        hide();
        return;
    }
    show();
    // click also runs onAnchorButtonClicked, which sets the anchor the object already has; the
    // offset is therefore read only afterwards.
    if (QAbstractButton *button = mButtons.value(int(mItem->anchor())))
        button->click();
    const QPointF offset = mItem->anchorOffset();
    // Without the blockers setValue would call onSpinBoxChanged, and an offset of 2.7 would be
    // written back to the object as 2.
    const QSignalBlocker blockX(mXSpinBox);
    const QSignalBlocker blockY(mYSpinBox);
    // Truncated toward zero, as the offsets are shown whole.
    mXSpinBox->setValue(int(offset.x()));
    mYSpinBox->setValue(int(offset.y()));
}

void EditorObjectAnchorPropFrame::onAnchorButtonClicked(int id)
{
    if (mItem)
        mItem->setAnchor(EditorObjectItem::Anchor(id));
}

void EditorObjectAnchorPropFrame::onSpinBoxChanged(int value)
{
    if (!mItem)
        return;
    // Starting from the object's own offset keeps the other axis exact: with (2.7, 5.4), typing 10
    // for X stores (10, 5.4), although the Y box shows 5.
    QPointF offset = mItem->anchorOffset();
    if (sender() == mXSpinBox)
        offset.setX(value);
    else if (sender() == mYSpinBox)
        offset.setY(value);
    else
        return;
    mItem->setAnchorOffset(offset);
}
