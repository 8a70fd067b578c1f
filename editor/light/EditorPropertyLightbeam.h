#pragma once

#include "EditorPropertyWidget.h"

#include <QImage>
#include <QPointer>

class CoColorButton;
class CoSliderBox;
class EditorLightSelectItem;
class FilterLightbeamWorker;

// The light beam tool ("Lightbeam"): feather, ambient colour and level, specular
// colour, strength and shininess, with the beam placed by its handle on the canvas
// (a left press off the handles moves the header there, a right press drags the
// whole beam). Every change previews on the working copy reduced to the screen,
// one run at a time; Apply runs once more at full size, the handle's points being
// relative to the image. Each opening starts from the defaults.
class EditorPropertyLightbeam : public EditorPropertyWidget
{
    Q_OBJECT

public:
    explicit EditorPropertyLightbeam(EditorArea *area);
    ~EditorPropertyLightbeam() override;

    void enter() override;
    void leave() override;
    QImage currentImage() const override { return mCurrentImage; }
    void sceneMouseEvent(QGraphicsSceneMouseEvent *event) override;
    void viewEnterEvent(QEvent *event) override;
    void viewLeaveEvent(QEvent *event) override;

    CoSliderBox *featherBox() const { return mFeatherBox; }
    CoSliderBox *diffuseBox() const { return mDiffuseBox; }
    CoSliderBox *ambientBox() const { return mAmbientBox; }
    CoSliderBox *specularBox() const { return mSpecularBox; }
    CoSliderBox *shininessBox() const { return mShininessBox; }
    CoColorButton *ambientColorButton() const { return mAmbientColorButton; }
    CoColorButton *specularColorButton() const { return mSpecularColorButton; }
    EditorLightSelectItem *selectItem() const { return mSelectItem; }

protected:
    void runTask() override;
    ActionProperty makeProperty(bool finalRun) override;
    void onSourceImagePrepared() override;
    void onFilterStarted(const QImage &image, ActionProperty property, bool cancelable) override;
    void onFilterFinished(const QImage &image, ActionProperty &property, int filterResult) override;

private Q_SLOTS:
    void onButtonClicked();
    void onValueChanged();

private:
    CoSliderBox *addSlider(const QString &prefix, double stop, QVBoxLayout *layout);
    CoColorButton *addColorRow(const QString &label, QVBoxLayout *layout);

    CoSliderBox *mFeatherBox = nullptr;
    CoSliderBox *mDiffuseBox = nullptr;
    CoColorButton *mAmbientColorButton = nullptr;
    CoSliderBox *mAmbientBox = nullptr;
    CoColorButton *mSpecularColorButton = nullptr;
    CoSliderBox *mSpecularBox = nullptr;
    CoSliderBox *mShininessBox = nullptr;
    // Owned here, unless the scene it is on goes first and takes it along.
    QPointer<EditorLightSelectItem> mSelectItem;
    FilterLightbeamWorker *mWorker = nullptr;
    QImage mCurrentImage;
};
