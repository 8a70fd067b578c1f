#pragma once

#include <QObject>
#include <functional>

class QMenu;
class ShareAction;

// The items of the share, copy and paste menu of a screen, working on the image its
// ShareAction supplies or receives. The sharing area supplies the helper through
// ShareMenuRegistry; screens without it show none of these items.
class ShareMenuHelper : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Where its toasts appear and the parent of its dialogs.
    virtual void setToastReferenceWidget(QWidget *widget) = 0;
    virtual void setDialogParentWidget(QWidget *widget) = 0;
    // Each adds its item to menu and its shortcut to widget.
    virtual void addFullScreenPreviewMenu(QMenu *menu, QWidget *widget) = 0;
    virtual void addCopyMenu(QMenu *menu, QWidget *widget) = 0;
    virtual void addPasteMenu(QMenu *menu, QWidget *widget) = 0;
    // The paste item as "open from clipboard" (Ctrl+V and Ctrl+Shift+V); a screen
    // adds either this or the plain paste item.
    virtual void addOpenFromClipboardMenu(QMenu *menu, QWidget *widget) = 0;
    virtual void addShareMenu(QMenu *menu, QWidget *widget) = 0;
    // The items that read the image (preview, copy, share), and the paste item.
    virtual void setSourceEnabled(bool enabled) = 0;
    virtual void setTargetEnabled(bool enabled) = 0;

public Q_SLOTS:
    // Chooses the paste item as the user would; nothing without one.
    virtual void triggerPaste() = 0;
};

// Where screens find the sharing area's menu helper, which it registers at
// start-up. GUI thread only.
class ShareMenuRegistry
{
public:
    using Factory = std::function<ShareMenuHelper *(ShareAction *action, QObject *parent)>;

    // A null factory removes the current one.
    static void setFactory(Factory factory);
    static bool hasFactory();
    // A helper owned by parent, or null when none is registered.
    static ShareMenuHelper *create(ShareAction *action, QObject *parent);
};
