#pragma once

#include <QFrame>
#include <QString>

class CoIconButton;
class QAction;
class QMenu;

// The right end of a tool tab's bottom bar ("menuFrame"): open (Ctrl+O), the tab's
// main action (emphasised; save with Ctrl+S unless the tab names another) and
// more, captioned in capitals, and the more menu, which starts with the
// open-photos entry. The entry carries the open button's key for its label only;
// the bar connects the buttons and the entry and adds the rest of the menu.
class TabMenuFrame : public QFrame
{
    Q_OBJECT

public:
    // The main button of a tab whose main action is not saving: its theme icon,
    // caption key and object name, without a key of its own.
    struct MainButton
    {
        QString icon;
        const char *captionKey;
        const char *name;
    };

    explicit TabMenuFrame(QWidget *parent);
    TabMenuFrame(QWidget *parent, const MainButton &main);

    CoIconButton *openButton() const { return mOpenButton; }
    // The main button (save, or the tab's own).
    CoIconButton *saveButton() const { return mSaveButton; }
    CoIconButton *moreButton() const { return mMoreButton; }
    QMenu *moreMenu() const { return mMoreMenu; }
    QAction *openPhotosAction() const { return mOpenPhotosAction; }
    // Where the more menu opens above the more button, right edges aligned.
    QPoint moreMenuPosition() const;

private:
    void _build(const MainButton *main);
    CoIconButton *_button(const QString &icon, const char *captionKey, const char *name);

    CoIconButton *mOpenButton;
    CoIconButton *mSaveButton;
    CoIconButton *mMoreButton;
    QMenu *mMoreMenu;
    QAction *mOpenPhotosAction;
};
