#pragma once

#include "EditorEffectWidget.h"

#include <QPointer>

class CoIconButton;
class EditorMiniatureItem;
class FilterMiniatureWorker;
class QButtonGroup;

// "Miniature": the tilt-shift tool. The photo gets a contrast boost and a disc lens
// blur while a focus region, a gradient shape dragged on the canvas (linear,
// reflected or circular), stays sharp.
//
// The preview is a chain of two runs on a copy reduced to the screen: the contrast
// stage on the source, then the blur on its result; the canvas shows the blurred
// picture and the canvas item the sharp one through the focus region, so shape
// drags and mode changes only repaint. The amount slider reruns only the blur, the
// contrast slider the whole chain. Apply runs the whole chain, mask included, on
// the photo; its history entry replays at any size. Presses on the canvas edit the
// shape, so they do not compare; the shape's mode stays from one opening to the next.
class EditorPropertyMiniature : public EditorEffectWidget
{
    Q_OBJECT

public:
    explicit EditorPropertyMiniature(EditorArea *area);
    ~EditorPropertyMiniature() override;

    EditorMiniatureItem *item() const;
    CoIconButton *modeButton(int mode) const;
    CoSliderBox *amountBox() const { return mAmount; }
    CoSliderBox *contrastBox() const { return mContrast; }
    // The contrast stage's picture of the last preview chain.
    QImage contrastImage() const { return mContrastImage; }

    void leave() override;
    void viewEnterEvent(QEvent *event) override;
    void viewLeaveEvent(QEvent *event) override;
    void sceneMouseEvent(QGraphicsSceneMouseEvent *event) override;

public Q_SLOTS:
    void compareImage(bool on) override;

protected:
    void onSourceImagePrepared() override;
    void restoreDefaults() override;
    void fillProperty(ActionProperty &property, bool full) override;
    void onFilterFinished(const QImage &image, ActionProperty &property, int filterResult) override;
    void onValueChanged() override;

private Q_SLOTS:
    void onModeButtonClicked(int mode);

private:
    // A preview run of one stage ("contrast" or "lensblur") on image.
    void _runStage(const QImage &image, const QString &mode, bool postProcessing);

    QButtonGroup *mModeGroup;
    CoSliderBox *mAmount;
    CoSliderBox *mContrast;
    QPointer<EditorMiniatureItem> mItem;
    QImage mContrastImage;
};
