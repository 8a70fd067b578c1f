#pragma once

#include "EditorColorPickWidget.h"

class QCheckBox;

// The white balance tool: a click on a point of the photo that ought to be
// neutral sets the temperature and tint; the colour magnifier follows the pointer
// over the canvas. The luminosity option is ticked each time the tool opens.
class EditorPropertyWhiteBalance : public EditorColorPickWidget
{
    Q_OBJECT

public:
    explicit EditorPropertyWhiteBalance(EditorArea *area);
    ~EditorPropertyWhiteBalance() override;

    // The picked ARGB colour; 0 while nothing is picked.
    unsigned int pickedColor() const { return mPickedColor; }
    QCheckBox *preserveLuminosityBox() const { return mPreserve; }

protected:
    ActionProperty makeProperty(bool finalRun) override;
    void onSourceImagePrepared() override;
    void onFilterFinished(const QImage &image, ActionProperty &property, int filterResult) override;
    void onResetClicked() override;
    void colorPicked(QRgb color, const QPoint &point) override;

private Q_SLOTS:
    void onValueChanged();

private:
    QCheckBox *mPreserve = nullptr;
    unsigned int mPickedColor = 0;
};
