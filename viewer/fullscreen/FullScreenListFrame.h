#pragma once

#include <QFrame>
#include <QModelIndex>

class HIconListView;
class TnListModel;

// The thumbnail strip of the full-screen view: a horizontal strip over the view's
// file list that reports its current cell and keeps it in the middle.
class FullScreenListFrame : public QFrame
{
    Q_OBJECT

public:
    FullScreenListFrame(TnListModel *model, QWidget *parent = nullptr);

    QModelIndex currentIndex() const;
    void setCurrentIndex(const QModelIndex &index);
    HIconListView *listView() const { return mListView; }

Q_SIGNALS:
    void currentIndexChanged(QModelIndex current, QModelIndex previous);

private Q_SLOTS:
    void onCurrentIndexChanged(const QModelIndex &current, const QModelIndex &previous);
    void onScrollListView();

private:
    HIconListView *mListView;
};
