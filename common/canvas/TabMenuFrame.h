#pragma once

#include <QFrame>

class CoIconButton;
class QAction;
class QMenu;

// The right end of a tool tab's bottom bar ("menuFrame"): open (Ctrl+O), save
// (Ctrl+S, emphasised) and more, captioned in capitals, and the more menu, which
// starts with the open-photos entry. The entry carries the open button's key for
// its label only; the bar connects the buttons and the entry and adds the rest of
// the menu.
class TabMenuFrame : public QFrame
{
    Q_OBJECT

public:
    explicit TabMenuFrame(QWidget *parent);

    CoIconButton *openButton() const { return mOpenButton; }
    CoIconButton *saveButton() const { return mSaveButton; }
    CoIconButton *moreButton() const { return mMoreButton; }
    QMenu *moreMenu() const { return mMoreMenu; }
    QAction *openPhotosAction() const { return mOpenPhotosAction; }
    // Where the more menu opens above the more button, right edges aligned.
    QPoint moreMenuPosition() const;

private:
    CoIconButton *_button(const QString &icon, const char *captionKey, const char *name);

    CoIconButton *mOpenButton;
    CoIconButton *mSaveButton;
    CoIconButton *mMoreButton;
    QMenu *mMoreMenu;
    QAction *mOpenPhotosAction;
};
