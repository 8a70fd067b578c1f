#pragma once

#include "CommEditorTab.h"
#include "IMGImage.h"

#include <QSize>

class EditorArea;
class QMessageBox;

namespace IMG {
class Loader;
}

// The editor's module tab ("editor"): one editing context and a background loader.
// It opens image files, new blank pictures, the clipboard's picture and drops,
// asks before unsaved changes are dropped, hands keys and shortcuts to the context
// and, in the editor-only window, edits a handed-over photo.
class EditorWidget : public CommEditorTab
{
    Q_OBJECT

public:
    explicit EditorWidget(QWidget *parent = nullptr);
    ~EditorWidget() override;

    // Registers the tab's factory under "editor"; the program calls it at start-up.
    static void registerTab();

    EditorArea *editorArea() const { return mArea; }
    IMG::Loader *loader() const { return mLoader; }
    bool isExtensionMode() const { return mExtensionMode; }

    void setExtensionMode(bool on) override;
    void setExtensionOverwrite(bool on) override;
    bool saveImageOnExtensionClose() override;

    // Whether the current picture may be replaced: true without unsaved changes,
    // else as the user answers the question (requestTab brings this tab to the
    // front first).
    bool askClose(bool requestTab, QWidget *parent);

    // The question about unsaved changes while it is open, else null.
    QMessageBox *closeQuestion() const { return mQuestion; }

public Q_SLOTS:
    void explorerImageClicked(const QString &path) override;
    // Drops on the canvas and pastes come with an empty mode; other tabs, the
    // clipboard command and files opened from outside with "open".
    void processMimeData(const QMimeData &mimeData, const QString &mode = QString()) override;
    bool confirmQuit(QWidget *widget) override;
    void visibilityChanged(bool visible) override;
    void windowMinimized() override;
    void waitingVisibilityChanged(bool visible) override;
    void waitingCancelRequested() override;
    void loadImage(const QString &filePath) override;
    void createImage();
    void createImageFromClipboard();
    void openImage();
    void closeImage();
    // closeImage, or once the busy overlay has gone when work runs (the close
    // button's click during a redo's replay).
    void closeImageWhenIdle();
    void triggerExtensionClose();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private Q_SLOTS:
    void onShortcutActivated();
    void onImageLoaded(QString path, IMG::Image image, QSize size);
    void onProjectReaderFinished(bool success, QString error);

private:
    bool mExtensionMode = false;
    IMG::Loader *mLoader = nullptr;
    EditorArea *mArea = nullptr;
    QMessageBox *mQuestion = nullptr;
};
