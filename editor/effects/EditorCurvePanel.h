#pragma once

#include "EditorPanel.h"
#include "GraphicsEvent.h"
#include "Histogram.h"

#include <QImage>
#include <QVariantMap>

class CoIconButton;
class CoSliderBox;
class CompareButtonHelper;
class EditorCurveFrame;
class GraphicsImageItem;
class GraphicsView;
class HistogramFrame;
class QAbstractButton;
class QButtonGroup;

// The full-screen curves panel of the batch editor's curve step: the composite and
// the red, green and blue curves edited beside a preview of the photo reduced to
// the screen area left of the controls, the whole curve faded by an amount, the
// source and result histograms, per-channel undo and redo, curve files, and the
// unedited photo while the compare button, the mouse on the preview or Space is
// held.
//
// Its state is {"curve": Curve, "amount": 0..100}; an identity curve saves as an
// empty map (no curve step). A caller sets the base's image item with the photo,
// calls restore(), then showPanel(), and reads save() on finished(true).
//
// Each change runs "Curve" on the preview, then "HistogramResult" on its result;
// showing runs "Scale" (only for a photo larger than the limit) and
// "HistogramSource" first.
class EditorCurvePanel : public EditorPanel, public GraphicsEvent
{
    Q_OBJECT

public:
    // Room the control column takes from the screen and from the panel's content.
    static constexpr int kControlWidth = 300;

    EditorCurvePanel(QWidget *parent, const QMargins &margins, int panelType);
    ~EditorCurvePanel() override;

    QVariantMap save() const;
    // Starts no run.
    void restore(const QVariantMap &state);

    GraphicsView *view() const { return mView; }
    GraphicsImageItem *previewItem() const { return mPreviewItem; }
    EditorCurveFrame *curveFrame() const { return mCurveFrame; }
    QButtonGroup *channelGroup() const { return mChannels; }
    HistogramFrame *histogramFrame() const { return mHistogramFrame; }
    CoSliderBox *amountBox() const { return mAmount; }
    CoIconButton *undoButton() const { return mUndo; }
    CoIconButton *redoButton() const { return mRedo; }
    CoIconButton *loadButton() const { return mLoad; }
    CoIconButton *saveButton() const { return mSave; }
    // The input of every curve run, and the last result.
    QImage sourcePreview() const { return mSourcePreview; }
    QImage displayedImage() const { return mDisplayed; }
    const Histogram &sourceHistogram() const { return mSourceHistogram; }
    const Histogram &resultHistogram() const { return mResultHistogram; }

    void viewMouseEvent(QMouseEvent *event, bool dragScrolling) override;

protected:
    void onShow() override;
    void onDone(bool accepted) override;
    void onContentResize(const QSize &size) override;
    void runTask() override;
    bool eventFilter(QObject *object, QEvent *event) override;

protected Q_SLOTS:
    void onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult) override;

private Q_SLOTS:
    void onCurveChanged();
    void onCurveStateChanged(int channel, int undoCount, int redoCount, bool canReset);
    void onChannelButtonClicked(QAbstractButton *button);
    void onCompareButtonPressed();
    void onCompareButtonReleased();
    void onCurveButtonClicked();

private:
    void _fitZoom(const QSize &viewSize);

    GraphicsView *mView;
    GraphicsImageItem *mPreviewItem;
    EditorCurveFrame *mCurveFrame = nullptr;
    QButtonGroup *mChannels = nullptr;
    HistogramFrame *mHistogramFrame = nullptr;
    CoSliderBox *mAmount = nullptr;
    CoIconButton *mUndo = nullptr;
    CoIconButton *mRedo = nullptr;
    CoIconButton *mLoad = nullptr;
    CoIconButton *mSave = nullptr;
    CompareButtonHelper *mCompareHelper = nullptr;
    CompareButtonHelper *mViewCompareHelper = nullptr;
    QImage mSourcePreview;
    QImage mDisplayed;
    Histogram mSourceHistogram;
    Histogram mResultHistogram;
    bool mFitted = false;
    bool mComparing = false;
};
