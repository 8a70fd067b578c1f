#pragma once

#include "EditorPointSelectItem.h"
#include "EditorPropertyWidget.h"

#include <QImage>
#include <QPointer>
#include <QVariantList>
#include <QVector>

class CoColorButton;
class CoImageListWidget;
class CoSliderBox;
class FilterLensFlareWorker;
class QCheckBox;
class QFrame;

// What the light-effect tools of the property box share: a grid of descriptions,
// handles on the photo for the light's centre and direction, brightness, scale,
// angle, aspect ratio and edge glare, a tint with its colour, and under a separator
// the controls the chosen description declares. Every change previews over the
// working copy with the panel's own worker; each effect the pointer passes over
// renders with a fresh seed. Apply hands the preview over, or renders once more at
// full size. A tool adds its list, its control builder and its control values.
class EditorPropertyLightEffect : public EditorPropertyWidget
{
    Q_OBJECT

public:
    ~EditorPropertyLightEffect() override;

    void enter() override;
    void leave() override;
    QImage currentImage() const override { return resultImage; }
    void sceneMouseEvent(QGraphicsSceneMouseEvent *event) override;
    void viewEnterEvent(QEvent *event) override;
    void viewLeaveEvent(QEvent *event) override;

    CoImageListWidget *list() const { return effectList; }
    CoSliderBox *brightness() const { return brightnessBox; }
    CoSliderBox *scale() const { return scaleBox; }
    CoSliderBox *angle() const { return angleBox; }
    CoSliderBox *aspectRatio() const { return aspectRatioBox; }
    CoSliderBox *edgeGlare() const { return edgeGlareBox; }
    QCheckBox *tint() const { return tintCheck; }
    CoColorButton *tintColor() const { return tintColorButton; }
    QFrame *separator() const { return controlSeparator; }
    EditorPointSelectItem *points() const { return pointItem; }
    FilterLensFlareWorker *worker() const { return flareWorker; }
    const QVariantList &controls() const { return effectControls; }
    int seed() const { return effectSeed; }

    // Milliseconds since the epoch modulo 2147483647.
    static int newSeed();

    ActionProperty makeProperty(bool finalRun) override;

protected:
    // actionKey names the history entry (translated).
    EditorPropertyLightEffect(EditorArea *area, const char *actionKey);
    // Fills the list and starts following it; the tool's constructor calls it last.
    void finishSetup();
    // Fills the list of descriptions.
    virtual void loadData() = 0;
    // Builds the controls of the current description unless they are on screen.
    virtual void makeControls() = 0;
    // The values of the generated controls, sent as "controlparameters" when not empty.
    virtual QVariantMap makeControlParams() const = 0;

    void runTask() override;
    void onSourceImagePrepared() override;
    void onFilterStarted(const QImage &image, ActionProperty property, bool cancelable) override;
    void onFilterFinished(const QImage &image, ActionProperty &property, int filterResult) override;

    void onValueChanged();

    CoImageListWidget *effectList = nullptr;
    CoSliderBox *brightnessBox = nullptr;
    CoSliderBox *scaleBox = nullptr;
    CoSliderBox *angleBox = nullptr;
    CoSliderBox *edgeGlareBox = nullptr;
    CoSliderBox *aspectRatioBox = nullptr;
    QCheckBox *tintCheck = nullptr;
    CoColorButton *tintColorButton = nullptr;
    QFrame *controlSeparator = nullptr;
    QString lenPath;
    QVariantList effectControls;
    QVector<QWidget *> controlWidgets;

private:
    void onButtonClicked();
    void onFileSelected();
    void resetValue();
    CoSliderBox *addSlider(const QString &prefix, double low, double stop, double high);

    const char *actionKey;
    QPointer<EditorPointSelectItem> pointItem;
    bool settingsChanged = false;
    int effectSeed = 0;
    QString lastFilePath;
    QImage resultImage;
    FilterLensFlareWorker *flareWorker = nullptr;
};
