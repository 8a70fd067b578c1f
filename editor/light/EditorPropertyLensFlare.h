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

// The lens-flare tool ("LensFlare"): a grid of the test light effects, handles on
// the photo for the light and the flare centre, brightness, scale, angle, aspect
// ratio and edge glare, a tint with its colour, and under a separator the controls
// the chosen description declares. Every change previews over the working copy
// with the panel's own worker; each effect the pointer passes over renders with a
// fresh seed. Apply hands the preview over, or renders once more at full size.
class EditorPropertyLensFlare : public EditorPropertyWidget
{
    Q_OBJECT

public:
    explicit EditorPropertyLensFlare(EditorArea *area);
    ~EditorPropertyLensFlare() override;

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

    // The control values with the light-profile layout values: with "ies_number" n
    // and "ies_rotate" r, "grouptype1" .. "grouptype8" become "pos_<i><n>" (and
    // "1" after it when r) up to n, "none" beyond.
    static QVariantMap withProfileLayout(QVariantMap values);
    // Milliseconds since the epoch modulo 2147483647.
    static int newSeed();

    ActionProperty makeProperty(bool finalRun) override;

protected:
    void runTask() override;
    void onSourceImagePrepared() override;
    void onFilterStarted(const QImage &image, ActionProperty property, bool cancelable) override;
    void onFilterFinished(const QImage &image, ActionProperty &property, int filterResult) override;

private Q_SLOTS:
    void onValueChanged();
    void onButtonClicked();
    void onFileSelected(QString filePath, bool doubleClick);

private:
    void loadData();
    void resetValue();
    void makeControls();
    CoSliderBox *addSlider(const QString &prefix, double low, double stop, double high);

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
    QPointer<EditorPointSelectItem> pointItem;
    bool settingsChanged = false;
    int effectSeed = 0;
    QString lastFilePath;
    QImage resultImage;
    FilterLensFlareWorker *flareWorker = nullptr;
};
