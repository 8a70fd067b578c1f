#pragma once

#include "GraphicsEvent.h"
#include "HistoryAction.h"

#include <QCursor>
#include <QFrame>
#include <QMargins>
#include <QVariant>

class CoColorMagnifier;
class EditorArea;
class EditorImageItem;
class GraphicsScene;
class GraphicsView;

// The base of the editor's editing modes (basic, object, brush), which the top
// frame places side by side in its top row; one of them is current. A mode is at
// once a bar of controls, the listener of the canvas view's events while it is
// current, and a client of the undo history that records its entries and replays
// them.
//
// The base gives short-hand access to the editing context and its parts, the enter
// and leave protocol (listener, focus, cursor, drag scrolling), the position
// read-out of the bottom bar, the geometry of tool panels and the default history
// behaviour; a mode implements name() and historyAction().
class EditorModeFrame : public QFrame, public GraphicsEvent, public HistoryAction
{
    Q_OBJECT

public:
    EditorModeFrame(EditorArea *area, QWidget *parent);
    ~EditorModeFrame() override;

    // ---- what a mode overrides ----
    virtual void setExtensionMode(bool on) {}
    // The mode's row under the top bar, or null; the top frame shows it while the
    // mode is current.
    virtual QWidget *bottomFrame() { return nullptr; }
    // The mode's column left of the canvas, or null; the mode shows and hides it.
    virtual QWidget *optionFrame() { return nullptr; }
    virtual QString name() const = 0;
    // Derived modes call these first.
    virtual void enter();
    virtual void leave();
    virtual void imageLoaded() {}
    virtual void imageChanged() {}
    virtual bool hasPopup() const { return false; }
    // Whether the mode used the key.
    virtual bool processShortcut(const QKeySequence &sequence) { return false; }
    virtual void visibilityChanged(bool visible) {}
    virtual void windowMinimized() {}
    virtual void processWaitingVisibilityChanged(bool visible) {}
    virtual void processWaitingCancelRequested() {}
    virtual void setModeData(const QVariant &data) {}
    virtual void runCommand(const QVariantMap &command) {}
    // Adds dropped or pasted pictures as objects; false when the mode takes none.
    virtual bool addImage(const QStringList &paths, bool select) { return false; }
    virtual bool addImage(const QImage &image, bool select) { return false; }

    // ---- canvas events ----
    void viewMouseEvent(QMouseEvent *event, bool dragScrolling) override {}
    // Reports the pointer position over the picture; derived modes call it first.
    void sceneMouseEvent(QGraphicsSceneMouseEvent *event) override;

    // ---- history client ----
    QImage historyCurrentImage() override;
    void historyImageChanged(const QImage &image, const ActionProperty &property, const QVariantMap &properties,
                             int direction) override;
    void historyActionFinished(const QImage &image) override;
    // Records an entry made by this mode with the context's current state.
    void historyAdd(const QImage &image, const ActionProperty &property, qint64 time, bool imageChanged);

    // ---- the editing context ----
    EditorArea *editorArea() const { return mEditorArea; }
    GraphicsView *graphicsView() const;
    GraphicsScene *graphicsScene() const;
    EditorImageItem *imageItem() const;
    CoColorMagnifier *colorMagnifier() const;
    QImage qImage() const;
    void setImage(const QImage &image, int direction);
    void invalidateShadow();
    QString imagePath() const;
    QString imageName() const;
    QSize imageSize() const;
    void setImageItemVisible(bool visible);
    // Whether the object layer is shown; false without one.
    bool objectEnabled() const;
    // Answers the visibility the layer had before.
    bool setObjectEnabled(bool enabled);
    bool decorationEnabled() const;
    void setDecorationEnabled(bool enabled);
    bool dragScrollingEnabled() const;
    void setDragScrollingEnabled(bool enabled);
    QCursor graphicsViewCursor() const;
    void setGraphicsViewCursor(const QCursor &cursor);
    void showToast(const QString &text);
    bool isWaiting() const;
    bool isActiveMode() const { return mActive; }

    // The tool property widgets of the context's property box.
    void showPropertyWidget(const QString &id);
    void togglePropertyWidget(const QString &id);
    void hidePropertyWidget();

    // Tool panels: a full-screen panel covers the tab's content area, another one
    // the editing context below the top bar.
    QWidget *panelParentWidget(bool fullScreen) const;
    QMargins panelMargins(bool fullScreen) const;

public Q_SLOTS:
    void showWaiting(bool useProgress = true, int delay = 500);
    void hideWaiting();
    void setWaitingProgress(int value);
    // Whether the mode compared by itself.
    virtual bool compareImage(bool on, bool original) { return false; }
    virtual void setImageName(const QString &name) {}
    virtual void setSourceEnabled(bool enabled) {}

Q_SIGNALS:
    // A read-out for the bottom bar's information area ("pos": a QPoint, or an
    // invalid value when the pointer left the picture).
    void infoUpdated(QString type, QVariant value);
    void expandRequested();
    void collapseRequested();
    void contextMenuRequested(QPoint globalPos);
    // A click on the canvas that the mode did not use (the basic mode's; the top
    // frame selects the object under it).
    void mouseClicked(QPointF scenePos);

private:
    EditorArea *mEditorArea;
    bool mSavedDragScrolling = true;
    QCursor mSavedCursor;
    bool mActive = false;
};
