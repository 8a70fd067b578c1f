#pragma once

#include <QFrame>
#include <QList>
#include <QPair>

class CoScrollArea;
class QVBoxLayout;
class TutorialContentFrame;
class TutorialListWidget;

// The tutorials of the start screen: at the left a column of titled thumbnail
// lists, one per tutorial group, and beside it the column of every tutorial. A
// thumbnail picked in a list scrolls the column to its tutorial. The lists give way
// when the frame is too narrow for both.
class TutorialFrame : public QFrame
{
    Q_OBJECT

public:
    explicit TutorialFrame(QWidget *parent = nullptr);

    void addList(const QString &name, const QString &label, QVBoxLayout *layout);

    CoScrollArea *listArea() const { return mListArea; }
    CoScrollArea *contentArea() const { return mContentArea; }
    TutorialContentFrame *contentFrame() const { return mContentFrame; }
    // The group lists with the position of their first tutorial in the column.
    QList<QPair<TutorialListWidget *, int>> lists() const { return mLists; }

    static QString styleSheetFor(const QString &theme);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private Q_SLOTS:
    void onListSelected(int index);

private:
    CoScrollArea *mListArea = nullptr;
    QWidget *mListPage = nullptr;
    QList<QPair<TutorialListWidget *, int>> mLists;
    CoScrollArea *mContentArea = nullptr;
    TutorialContentFrame *mContentFrame = nullptr;
};
