#pragma once

#include "EditorModeFrame.h"

#include <QPointer>

class CoIconButton;
class EditorBrushLayer;
class EditorBrushPropertyDialog;

// The editor's brush mode: its Tools button in the top bar, the floating brush
// dialog, the routing of canvas events to the brush layer, comparisons with the
// unpainted picture and the history entries of applied strokes, which it replays
// through the layer. While it is current the image item is hidden and the layer
// shows the picture with the strokes.
class EditorBrushMode : public EditorModeFrame
{
    Q_OBJECT

public:
    EditorBrushMode(EditorArea *area, QWidget *parent);
    ~EditorBrushMode() override;

    // Puts the brush mode in the editor's brush slot and makes the brushes' layer
    // the editor's brush layer.
    static void registerModule();

    QWidget *bottomFrame() override { return nullptr; }
    QString name() const override { return QStringLiteral("Brush"); }
    void enter() override;
    void leave() override;
    void imageLoaded() override;
    bool hasPopup() const override;
    bool processShortcut(const QKeySequence &sequence) override;
    void visibilityChanged(bool visible) override;
    void windowMinimized() override;
    void processWaitingVisibilityChanged(bool visible) override;
    void processWaitingCancelRequested() override;

    void viewEnterEvent(QEvent *event) override;
    void viewLeaveEvent(QEvent *event) override;
    void viewZoomChanged(double zoom) override;
    void sceneKeyEvent(QKeyEvent *event) override;
    void sceneMouseEvent(QGraphicsSceneMouseEvent *event) override;

    void historyImageChanged(const QImage &image, const ActionProperty &property, const QVariantMap &properties,
                             int direction) override;
    void historyAction(const QImage &image, const ActionProperty &property) override;

    EditorBrushLayer *brushLayer() const { return mBrushLayer; }
    CoIconButton *modeButton() const { return mModeButton; }
    // Null until the mode was first entered.
    EditorBrushPropertyDialog *existingPropertyDialog() const;
    bool isComparing() const { return mComparing; }

public Q_SLOTS:
    bool compareImage(bool on, bool original) override;
    void setSourceEnabled(bool enabled) override;

private Q_SLOTS:
    void onBrushChanged(QImage image, QVariantMap state);
    void onRestored(QImage image);
    void onModeButtonClicked();

private:
    EditorBrushPropertyDialog *propertyDialog();
    void refreshPropertyDialog();

    EditorBrushLayer *mBrushLayer = nullptr;
    CoIconButton *mModeButton = nullptr;
    QPointer<EditorBrushPropertyDialog> mPropertyDialog;
    bool mComparing = false;
};
