/*
 * Lets listeners preview entries while the list is open. With tracking on, each highlighted entry
 * is announced through currentIndexChanged although the combo box's index has not changed, and
 * _onListHidden announces the real index again if the preview was abandoned. mTrackingIndex holds
 * the previewed entry and is -1 when there is none. The delegate draws separator rows as thin
 * lines.
 */
#include "CoTrackingComboBox.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QPainter>

bool CoComboBoxDelegate::isSeparator(const QModelIndex &index) const
{
    // QComboBox::insertSeparator marks its rows with this accessible description.
    return index.data(Qt::AccessibleDescriptionRole).toString() == QLatin1String("separator");
}

void CoComboBoxDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (!isSeparator(index)) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    painter->save();
    painter->setPen(QPen(option.palette.color(QPalette::Active, QPalette::Text), 0.5));
    const int y = (option.rect.top() + option.rect.bottom()) / 2;
    painter->drawLine(option.rect.left(), y, option.rect.right(), y);
    painter->restore();
}

QSize CoComboBoxDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (isSeparator(index))
        return QSize(9, 9);
    return QStyledItemDelegate::sizeHint(option, index);
}

CoTrackingComboBox::CoTrackingComboBox(QWidget *parent)
    : QComboBox(parent)
{
    setItemDelegate(new CoComboBoxDelegate(this));
    connect(this, QOverload<int>::of(&QComboBox::highlighted), this, &CoTrackingComboBox::onHighlighted);
}

void CoTrackingComboBox::setTracking(bool tracking)
{
    if (tracking == mTracking)
        return;
    mTracking = tracking;
    if (tracking)
        view()->installEventFilter(this);
    else
        view()->removeEventFilter(this);
    // Drops a preview in either direction, so currentTrackingIndex falls back to the real index.
    mTrackingIndex = -1;
}

int CoTrackingComboBox::currentTrackingIndex() const
{
    return mTrackingIndex >= 0 ? mTrackingIndex : currentIndex();
}

void CoTrackingComboBox::onHighlighted(int index)
{
    if (!mTracking)
        return;
    mTrackingIndex = index;
    // currentIndex() still returns the old entry here, so slots should use the argument or
    // currentTrackingIndex().
    emit currentIndexChanged(index);
}

bool CoTrackingComboBox::eventFilter(QObject *watched, QEvent *event)
{
    // The list hides before a chosen entry becomes current, so the comparison waits
    // until the choice, if any, has been applied.
    if (mTracking && mTrackingIndex >= 0 && event->type() == QEvent::Hide && watched == view())
        QMetaObject::invokeMethod(this, &CoTrackingComboBox::_onListHidden, Qt::QueuedConnection);
    return QComboBox::eventFilter(watched, event);
}

void CoTrackingComboBox::_onListHidden()
{
    // The list may have been opened again before this queued call ran; the preview then goes on.
    if (mTrackingIndex < 0 || view()->isVisible())
        return;
    const int tracked = mTrackingIndex;
    // Reset before the signal, so that a slot calling currentTrackingIndex gets the real index.
    mTrackingIndex = -1;
    // With entry 2 current and 5 highlighted, closing without a choice emits 2 and takes the
    // preview back. If 5 was chosen, it is current by now and nothing more is sent.
    if (tracked != currentIndex())
        emit currentIndexChanged(currentIndex());
}
