#pragma once

#include "EditorEffectWidget.h"
#include "FilterEnhanceScansWorker.h"

class CoSliderBox;
class QButtonGroup;

// The scan enhancement tool: whitens the paper of a photographed page and
// strengthens its ink as a black-and-white document (the default), a colour
// document or text alone on white. Radius, strength and shadow report on release
// and are hidden for text. The paper estimate, the costly half of a document run,
// is kept between previews: a change of type, strength or shadow reuses it, a new
// source, a radius change and leaving drop it. It travels to the worker as an
// address under "preimage", which never stays in the action the history records.
class EditorPropertyEnhanceScans : public EditorEffectWidget
{
    Q_OBJECT

public:
    explicit EditorPropertyEnhanceScans(EditorArea *area);

    QButtonGroup *typeGroup() const { return mType; }
    CoSliderBox *radiusBox() const { return mRadius; }
    CoSliderBox *strengthBox() const { return mStrength; }
    CoSliderBox *shadowBox() const { return mShadow; }
    const FilterEnhanceScansWorker::PreparedImage &preparedImage() const { return mPrepared; }

    void leave() override;

protected:
    void restoreDefaults() override;
    void fillProperty(ActionProperty &property, bool full) override;
    void onFilterFinished(const QImage &image, ActionProperty &property, int filterResult) override;
    void onValueChanged() override;

private:
    // The sliders only for the document types.
    void updateStatus();

    QButtonGroup *mType;
    CoSliderBox *mRadius = nullptr;
    CoSliderBox *mStrength = nullptr;
    CoSliderBox *mShadow = nullptr;
    FilterEnhanceScansWorker *mWorker;
    FilterEnhanceScansWorker::PreparedImage mPrepared;
};
