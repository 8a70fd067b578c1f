#pragma once

#include "CommWidget.h"

// The editor tab as the shell reaches it. The editor-only window, which edits a
// photo handed over by another application, switches its tab into that mode, hands
// it the files, asks it to write the result when the window closes, and closes
// itself on extensionCloseRequested(). The editor's tab implements it; the shell
// finds it with qobject_cast on the tab made for "editor".
class CommEditorTab : public CommWidget
{
    Q_OBJECT

public:
    explicit CommEditorTab(QWidget *parent = nullptr);
    ~CommEditorTab() override;

    // Set once, right after construction, in the editor-only window.
    virtual void setExtensionMode(bool on) = 0;
    // Whether the result replaces the handed-over file (true) or is written beside
    // the hand-over copy (false).
    virtual void setExtensionOverwrite(bool on) = 0;
    // Writes the result when the edit has unsaved changes; false keeps the window open.
    virtual bool saveImageOnExtensionClose() = 0;

public Q_SLOTS:
    // Opens a file in the editor (an image, or an editor project).
    virtual void loadImage(const QString &filePath) = 0;

Q_SIGNALS:
    // The tab asks its window to close (the editor-only window's save button).
    void extensionCloseRequested();
};
