#pragma once

#include <QFrame>
#include <QKeySequence>
#include <QList>
#include <QVariant>
#include <functional>

class EditorArea;
class EditorModeFrame;
class QHBoxLayout;
class QVBoxLayout;

// The editor's mode switcher, and the one door through which the editing context
// talks to the current mode. Its top row holds the mode bars side by side, its
// bottom row the current mode's own row; it has no controls of its own.
//
// The three mode slots (0 basic, 1 object, 2 brush) are filled by the factories
// that the modes register; a slot without a factory stays empty and setMode()
// ignores it. The first filled slot becomes current.
class EditorTopFrame : public QFrame
{
    Q_OBJECT

public:
    enum Mode { BasicMode = 0, ObjectMode = 1, BrushMode = 2, ModeCount = 3 };
    using ModeFactory = std::function<EditorModeFrame *(EditorArea *area, QWidget *parent)>;

    // A null factory empties the slot. Takes effect for top frames made afterwards.
    static void setModeFactory(int slot, ModeFactory factory);
    static bool hasModeFactory(int slot);

    EditorTopFrame(EditorArea *area, QWidget *parent);
    ~EditorTopFrame() override;

    void setExtensionMode(bool on);
    // The height of the mode row, under which tool panels start.
    int topFrameHeight() const;
    // The mode of a slot, or null for an empty one.
    EditorModeFrame *modeFrame(int slot) const;
    EditorModeFrame *currentModeFrame() const { return mCurrent; }
    // The slot of the current mode, -1 without one.
    int currentMode() const;
    // Out-of-range and empty slots are ignored, and so is the current one.
    void setMode(int mode);
    // Adds the pictures as objects when the object mode is current; false otherwise.
    bool loadImageToObject(const QStringList &paths);
    bool loadImageToObject(const QImage &image);
    // Escape leaves the object or brush mode for the basic mode; false in the basic mode.
    bool processEscapeKey();
    bool processShortcut(const QKeySequence &sequence);
    bool hasPopup() const;
    void imageLoaded();
    void imageChanged();

public Q_SLOTS:
    void setImageName(const QString &name);
    void setSourceEnabled(bool enabled);
    void processVisibilityChange(bool visible);
    void processWindowMinimized();
    void processWaitingVisibilityChanged(bool visible);
    void processWaitingCancelRequested();
    // Whether the current mode compared by itself.
    bool compareImage(bool on, bool original);

Q_SIGNALS:
    void infoUpdated(QString type, QVariant value);
    void contextMenuRequested(QPoint globalPos);

private Q_SLOTS:
    void onExpandRequested();
    void onCollapseRequested();
    void onBasicModeMouseClicked(QPointF scenePos);

private:
    void addModeFrame(int slot, EditorModeFrame *mode);
    void changeModeFrame(EditorModeFrame *mode);

    EditorArea *mEditorArea;
    // Indexed by slot; null for an empty slot.
    QList<EditorModeFrame *> mModes;
    EditorModeFrame *mCurrent = nullptr;
    QFrame *mTopRow = nullptr;
    QHBoxLayout *mTopLayout = nullptr;
    QFrame *mBottomRow = nullptr;
    QVBoxLayout *mBottomLayout = nullptr;
};
