#pragma once

#include <QFrame>
#include <QList>
#include <QPoint>
#include <QString>

class CoIconButton;
class QAction;
class QWidget;

// One group of the quick menu: its heading, how many preset buttons a row holds
// and the presets in order, separators included. The actions belong to the basic
// mode that made them.
struct EditorQuickMenuList
{
    QString title;
    int columnCount = 1;
    QList<QAction *> actionList;

    bool operator==(const EditorQuickMenuList &other) const
    {
        return title == other.title && columnCount == other.columnCount && actionList == other.actionList;
    }
};

// Lays a quick menu out as titled grids of text buttons, in one column of eight
// groups and a second column for the rest. A click reports the button's action;
// separators take no cell.
class EditorQuickMenuFrame : public QFrame
{
    Q_OBJECT

public:
    explicit EditorQuickMenuFrame(QWidget *parent = nullptr);

    // Builds the columns once; a list equal to the shown one changes nothing.
    void setMenuList(const QList<EditorQuickMenuList> &list);
    QList<EditorQuickMenuList> menuList() const { return mList; }

Q_SIGNALS:
    void clicked(QAction *action);

private Q_SLOTS:
    void onButtonClicked();

private:
    QList<EditorQuickMenuList> mList;
    bool mBuilt = false;
};

// The frameless popup of the quick menu, movable by its title, that shows one
// menu frame next to the canvas, kept inside the available area of the anchor's
// screen, and reports the chosen action (it does not trigger it). It closes when a
// choice is made, with its close button or on a click elsewhere.
class EditorQuickMenuPopup : public QFrame
{
    Q_OBJECT

public:
    explicit EditorQuickMenuPopup(QWidget *parent = nullptr);

    // Fills the popup; the first call places it with its top-right corner at the
    // anchor's. Then shows it.
    void show(const QList<EditorQuickMenuList> &list, QWidget *anchor);
    EditorQuickMenuFrame *menuFrame() const { return mFrame; }
    CoIconButton *titleButton() const { return mTitleButton; }

Q_SIGNALS:
    void selected(QAction *action);

protected:
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    CoIconButton *mTitleButton = nullptr;
    EditorQuickMenuFrame *mFrame = nullptr;
    bool mPlaced = false;
    bool mDragging = false;
    QPoint mDragStart;
    QPoint mDragOrigin;
};
