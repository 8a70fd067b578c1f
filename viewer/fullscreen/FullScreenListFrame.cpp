/*
 * Wraps a horizontal thumbnail list and reports changes of its current cell. Each change is passed
 * on at once, while the scrolling that centres the cell follows after a short delay.
 */
#include "FullScreenListFrame.h"

#include "HIconListView.h"
#include "TnListItemDelegate.h"
#include "TnListModel.h"

#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QTimer>

FullScreenListFrame::FullScreenListFrame(TnListModel *model, QWidget *parent)
    : QFrame(parent), mListView(new HIconListView(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    mListView->setProperty("transparentScrollBar", true);
    mListView->setListItemDelegate(new TnListItemDelegate(mListView, TnListItemDelegate::STYLE_HOVER_NAME));
    mListView->setSpacing(8);
    mListView->setCellSize(98, 74);
    mListView->setListModel(model);
    // Keys stay with the full-screen view.
    mListView->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(mListView);
    // Connected after the model is set, because a Qt item view gets a new selection model with
    // each model; an earlier connection would stay on the old one.
    connect(mListView->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &FullScreenListFrame::currentIndexChanged);
    connect(mListView->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &FullScreenListFrame::onCurrentIndexChanged);
}

QModelIndex FullScreenListFrame::currentIndex() const
{
    return mListView->currentIndex();
}

void FullScreenListFrame::setCurrentIndex(const QModelIndex &index)
{
    mListView->setCurrentIndex(index);
}

void FullScreenListFrame::onCurrentIndexChanged(const QModelIndex &, const QModelIndex &)
{
    // Every change starts its own timer, but onScrollListView reads the current index when it
    // fires, so quick steps end at the latest cell.
    QTimer::singleShot(100, this, &FullScreenListFrame::onScrollListView);
}

void FullScreenListFrame::onScrollListView()
{
    mListView->scrollTo(mListView->currentIndex(), QAbstractItemView::PositionAtCenter);
}
