/*
 * Lays out a row of three buttons and creates the menu that goes with the last. Both constructors
 * run _build, where a null main gives the save button with its shortcut and tool tip. Nothing is
 * connected here, and moreMenuPosition only works out a point for the caller that opens the menu.
 */
#include "TabMenuFrame.h"

#include "CoIconButton.h"
#include "Shortcut.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>

TabMenuFrame::TabMenuFrame(QWidget *parent)
    : QFrame(parent)
{
    _build(nullptr);
}

TabMenuFrame::TabMenuFrame(QWidget *parent, const MainButton &main)
    : QFrame(parent)
{
    _build(&main);
}

void TabMenuFrame::_build(const MainButton *main)
{
    setObjectName(QStringLiteral("menuFrame"));
    setProperty("_fixedSize", true);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Added before the buttons, the stretch takes the spare width and pushes them to the right.
    layout->addStretch();

    const QKeySequence openKey(Qt::CTRL + Qt::Key_O);
    mOpenButton = _button(QStringLiteral("nav_open"), "editor/open", "openButton");
    mOpenButton->setShortcut(openKey);
    mOpenButton->setToolTip(tr("editor/open") + QStringLiteral("...") + Shortcut::tooltip(openKey));
    layout->addWidget(mOpenButton);

    if (main) {
        mSaveButton = _button(main->icon, main->captionKey, main->name);
    } else {
        const QKeySequence saveKey(Qt::CTRL + Qt::Key_S);
        mSaveButton = _button(QStringLiteral("nav_save"), "save", "saveButton");
        mSaveButton->setShortcut(saveKey);
        mSaveButton->setToolTip(tr("save/title") + QStringLiteral("...") + Shortcut::tooltip(saveKey));
    }
    mSaveButton->setProperty("_emphasis", true);
    layout->addWidget(mSaveButton);

    mMoreButton = _button(QStringLiteral("nav_more"), "moremenu", "moreButton");
    layout->addWidget(mMoreButton);

    mMoreMenu = new QMenu(this);
    mMoreMenu->setObjectName(QStringLiteral("moreMenu"));
    mOpenPhotosAction = new QAction(tr("editor/openphotos") + QStringLiteral("..."), this);
    mOpenPhotosAction->setObjectName(QStringLiteral("openPhotosAction"));
    // The open button carries the same key; the action's own stays off the window.
    mOpenPhotosAction->setShortcut(openKey);
    // In the default window context Ctrl+O would match both this action and the open button, which
    // Qt treats as ambiguous.
    mOpenPhotosAction->setShortcutContext(Qt::WidgetShortcut);
    mMoreMenu->addAction(mOpenPhotosAction);
}

CoIconButton *TabMenuFrame::_button(const QString &icon, const char *captionKey, const char *name)
{
    auto *button = new CoIconButton(icon, this);
    button->setObjectName(QLatin1String(name));
    button->setText(tr(captionKey).toUpper());
    return button;
}

QPoint TabMenuFrame::moreMenuPosition() const
{
    const QSize menuSize = mMoreMenu->sizeHint();
    // The point starts as an offset from the button's top left corner: a button 40 wide and a menu
    // 200 by 90 give (-160, -90), so the menu ends at the button's right edge and top.
    return mMoreButton->mapToGlobal(QPoint(mMoreButton->width() - menuSize.width(), -menuSize.height()));
}
