#pragma once

#include "FSPathInfo.h"

#include <QColor>
#include <QFont>
#include <QFrame>
#include <QList>
#include <QModelIndex>
#include <QRect>

class DirListModel;
class QAction;

// One laid-out chip of the folder list pane.
struct DirListItem
{
    QString text;      // the folder's display name
    QString shownText; // what is drawn, elided in the middle when too long
    bool elided = false;
    QRect rect; // contents coordinates
    int row = 0;
    FS::PathInfo location;
};

// A thin strip of the current folder's subfolders as clickable name chips, in
// up to maxRows lines; when they do not fit, a "⋯" button at the end opens a list
// of all of them. A right click on a chip offers delete, rename, the favourites
// and the file manager. Follows the folder on disk.
class DirListFrame : public QFrame
{
    Q_OBJECT
    Q_PROPERTY(QColor textColor READ textColor WRITE setTextColor)
    Q_PROPERTY(QColor textHoverColor READ textHoverColor WRITE setTextHoverColor)
    Q_PROPERTY(QColor backgroundColor READ backgroundColor WRITE setBackgroundColor)
    Q_PROPERTY(QColor backgroundHoverColor READ backgroundHoverColor WRITE setBackgroundHoverColor)
    Q_PROPERTY(QColor separatorColor READ separatorColor WRITE setSeparatorColor)

public:
    explicit DirListFrame(QWidget *parent = nullptr);

    void setCurrentPath(const FS::PathInfo &location);
    FS::PathInfo currentPath() const;
    void setMaxRows(int rows);
    int maxRows() const { return mMaxRows; }
    QSize sizeHint() const override;

    QColor textColor() const { return mTextColor; }
    void setTextColor(const QColor &color);
    QColor textHoverColor() const { return mTextHoverColor; }
    void setTextHoverColor(const QColor &color);
    QColor backgroundColor() const { return mBackgroundColor; }
    void setBackgroundColor(const QColor &color);
    QColor backgroundHoverColor() const { return mBackgroundHoverColor; }
    void setBackgroundHoverColor(const QColor &color);
    QColor separatorColor() const { return mSeparatorColor; }
    void setSeparatorColor(const QColor &color);

    DirListModel *model() const { return mModel; }
    const QList<DirListItem> &items() const { return mItems; }
    // The "⋯" button; null when every chip fits.
    QRect moreRect() const { return mMoreRect; }
    // -2 nothing, -1 the "⋯" button, else the chip under the mouse.
    int hoverIndex() const { return mHoverIndex; }

    // Chips are at most this wide (text) and the "⋯" button this wide.
    static constexpr int MaxTextWidth = 70;
    static constexpr int MinTextWidth = 20;
    static constexpr int MoreWidth = 40;

Q_SIGNALS:
    void pathSelected(FS::PathInfo pathInfo);

public:
    void emitPathSelected(const FS::PathInfo &location);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;

private Q_SLOTS:
    void updateRectInfo();
    void onContextMenuRequested(const QPoint &pnt, const QModelIndex &index);
    void onActionTriggered();
    void onListViewClicked(const QModelIndex &index);

private:
    void showFolderPopup();
    int _hitTest(const QPoint &widgetPos) const;

    QColor mTextColor = Qt::white;
    QColor mTextHoverColor = Qt::blue;
    QColor mBackgroundColor = Qt::black;
    QColor mBackgroundHoverColor = Qt::black;
    QColor mSeparatorColor;
    QFont mFont;
    int mMaxRows = 1;
    QString mEmptyText;
    DirListModel *mModel;
    QAction *mDeleteAction;
    QAction *mRenameAction;
    QAction *mAddFavoriteAction;
    QAction *mRemoveFavoriteAction;
    QAction *mRevealAction;
    QList<DirListItem> mItems;
    QRect mMoreRect;
    int mHoverIndex = -2;
    QModelIndex mContextIndex;
};
