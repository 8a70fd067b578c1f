#pragma once

#include "EditorPanel.h"

#include <QImage>
#include <QList>
#include <QVector>
#include <QWidget>

class BackgroundBrushButton;
class CoSliderBox;
class Editor3DPreviewWdiget;
class QBoxLayout;
class QButtonGroup;
class QOffscreenSurface;
class QVBoxLayout;

// What the 3D object and 3D plane panels share: the preview with its drag band,
// the offscreen surface the previews render on, opening through one "Scale" run
// of a photo larger than the screen beside the controls, previews of the latest
// state one at a time, compare, turning by a drag, apply, the background fill kept
// in the editor's settings, the layout and the sliders. A panel adds its types,
// controls and parameters.
class Editor3DPanelBase : public EditorPanel
{
    Q_OBJECT

public:
    // The modes a rotation table holds.
    static constexpr int kModes = 17;
    // The control column's width.
    static constexpr int kControlWidth = 240;

    // action: the worker the previews run on ("3D", "3DCurl").
    Editor3DPanelBase(QWidget *parent, const QMargins &margins, const QString &action);
    ~Editor3DPanelBase() override;

    Editor3DPreviewWdiget *preview() const { return mPreview; }
    QOffscreenSurface *surface() const { return mSurface; }
    QButtonGroup *typeGroup() const { return mTypeGroup; }
    BackgroundBrushButton *backgroundButton() const { return mBackground; }
    // Row 0 labelled Y (writes "rotateX"), 1 labelled X ("rotateY"), 2 Z.
    CoSliderBox *rotationSlider(int row) const { return mRotation[row]; }
    QList<CoSliderBox *> sliders() const { return mSliders; }
    QImage sourceImage() const { return mSource; }
    QImage renderedImage() const { return mRendered; }
    int rotationValue(int row, int mode) const { return mRotate[row][mode]; }
    int rotationLimit(int row, int mode) const { return mLimit[row][mode]; }
    // The checked type's id: the "mode".
    int currentMode() const;

protected:
    // The type buttons in a grid of four columns, the first checked.
    void addTypeButtons(const QList<QPair<QString, int>> &iconsAndIds);
    // An integer bar slider reporting on release; label keys are translated here.
    CoSliderBox *newSlider(const QString &label, double minimum, const QVector<double> &stops, double maximum,
        double value, QLayout *layout);
    // The controls after the panel's own: rotation, the hidden distance, offsets,
    // lights and the background, then the stretch; aligns every slider's label.
    void addCommonControls();
    QVBoxLayout *contentLayout() const { return mContentLayout; }
    // A box of controls with a vertical layout of margin 0 in the content.
    QWidget *newOptionBox(QVBoxLayout **layout);

    // The rotation sliders at the table's values and limits (0 meaning 180) of the
    // mode, without signals.
    void updateRotate(int mode);
    virtual void initRotate() = 0;
    // The panel's parameter map from its controls.
    virtual void makeProperty() = 0;
    // The keys every panel writes: "mode", distance, rotation, offsets, lights.
    ActionProperty commonProperty(const QString &action) const;
    // "backgroundBrush" from the background button.
    void addBackground(ActionProperty &property) const;
    QVariantMap getLightsProperty() const;
    ActionProperty &panelProperty() { return mProperty; }
    const ActionProperty &panelProperty() const { return mProperty; }
    // The slider values after Reset that every panel shares.
    void resetCommonControls();
    void enableReset();
    // Renders the latest state: at once when no render runs, else once it is done.
    void requestRender();

    // The screen the working copy must fit beside the controls.
    virtual QSize screenSize() const;
    // Whether a GL context can be made on the panel's surface.
    virtual bool openglUsable() const;

    void onShow() override;
    void onDone(bool accepted) override;
    void onContentResize(const QSize &size) override;
    void runTask() override;

    int mRotate[3][kModes] = {};
    int mLimit[3][kModes] = {};

protected Q_SLOTS:
    void onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult) override;
    virtual void onValueChanged() = 0;
    virtual void onReset() = 0;
    void onAccepted();
    void onComparePress();
    void onCompareRelease();
    void onChanged();
    void onCommit();
    void onRotated();

private:
    QString mAction;
    Editor3DPreviewWdiget *mPreview = nullptr;
    QWidget *mControlWidget = nullptr;
    QVBoxLayout *mContentLayout = nullptr;
    QButtonGroup *mTypeGroup = nullptr;
    CoSliderBox *mRotation[3] = {};
    CoSliderBox *mDistance = nullptr;
    CoSliderBox *mOffsetX = nullptr;
    CoSliderBox *mOffsetY = nullptr;
    CoSliderBox *mLightness = nullptr;
    CoSliderBox *mDirection = nullptr;
    CoSliderBox *mIntensity = nullptr;
    CoSliderBox *mShininess = nullptr;
    BackgroundBrushButton *mBackground = nullptr;
    QList<CoSliderBox *> mSliders;
    // A child of the panel: deleted after the panel's processor, which waits for
    // a render in flight.
    QOffscreenSurface *mSurface = nullptr;
    QImage mSource;
    QImage mRendered;
    ActionProperty mProperty;
    bool mClosed = false;
    bool mRenderPending = false;
};
