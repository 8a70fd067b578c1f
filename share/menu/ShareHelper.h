#pragma once

#include "ShareMenuRegistry.h"

class QAction;
class QKeySequence;
class ShareAction;

// The share, copy, paste and full-screen preview items of an editing screen, run
// against the screen's ShareAction. Each item names its command in the property
// "_shareCommand"; items given a widget keep their shortcuts on it while its window
// is active. The parent is the screen's bottom bar, over whose window the preview
// opens.
class ShareHelper : public ShareMenuHelper
{
    Q_OBJECT

public:
    ShareHelper(ShareAction *action, QObject *parent);

    // Registers the helper as the screens' share menu and the share menu of this
    // desktop as CoSys's share picker; called once at start-up.
    static void registerModule();
    // Whether the desktop's share menu is there.
    static bool isShareAvailable();

    void setToastReferenceWidget(QWidget *widget) override { mToastReference = widget; }
    void setDialogParentWidget(QWidget *widget) override { mDialogParent = widget; }
    void addShareMenu(QMenu *menu, QWidget *widget) override;
    void addCopyMenu(QMenu *menu, QWidget *widget) override;
    void addPasteMenu(QMenu *menu, QWidget *widget) override;
    void addOpenFromClipboardMenu(QMenu *menu, QWidget *widget) override;
    void addFullScreenPreviewMenu(QMenu *menu, QWidget *widget) override;
    void setSourceEnabled(bool enabled) override;
    void setTargetEnabled(bool enabled) override;

    QAction *shareAction() const { return mShare; }
    QAction *copyAction() const { return mCopy; }
    QAction *pasteAction() const { return mPaste; }
    QAction *fullScreenPreviewAction() const { return mPreview; }

public Q_SLOTS:
    void triggerPaste() override;

private Q_SLOTS:
    void onActionTriggered();
    void onFullScreenPreviewActionTriggered();

private:
    QAction *_addItem(QMenu *menu, QWidget *widget, const QString &text, const QString &command,
                      const QList<QKeySequence> &keys);

    ShareAction *mAction;
    QAction *mShare = nullptr;
    QAction *mCopy = nullptr;
    QAction *mPaste = nullptr;
    QAction *mPreview = nullptr;
    QWidget *mToastReference = nullptr;
    QWidget *mDialogParent = nullptr;
};
