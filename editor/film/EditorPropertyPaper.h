#pragma once

#include "EditorAdjustWidget.h"
#include "ResourceImageEntry.h"

#include <QVector>

class CoSliderBox;
class FilterPaperWorker;
class QComboBox;

// The paper tool ("Paper"): the photo printed on one of the bundle's papers, with
// an amount and the paper level that leaves the photo unchanged. Every entering
// starts again from amount 20 and the first paper with its own base level, and
// previews on the full-size photo at once; each change previews again. The paper
// list is read on the first entering and kept.
class EditorPropertyPaper : public EditorAdjustWidget
{
    Q_OBJECT

public:
    explicit EditorPropertyPaper(EditorArea *area);

    QComboBox *paperBox() const { return mPaperBox; }
    CoSliderBox *amountSlider() const { return mAmountSlider; }
    CoSliderBox *baseSlider() const { return mBaseSlider; }
    const QVector<ResourceImageEntry> &papers() const { return mPapers; }

    // The JPEG and PNG files directly in folder, named and based as
    // ResourceImageEntry says, sorted by name.
    static QVector<ResourceImageEntry> listPapers(const QString &folder);

protected:
    ActionProperty makeProperty(bool finalRun) override;
    void onSourceImagePrepared() override;

private Q_SLOTS:
    void onValueChanged();

private:
    // Reads the list once; false when it was read before.
    bool loadPaperList();
    // The base slider shows the chosen paper's level.
    void updatePaperInfo();

    QComboBox *mPaperBox;
    CoSliderBox *mAmountSlider;
    CoSliderBox *mBaseSlider;
    FilterPaperWorker *mPaperWorker;
    QVector<ResourceImageEntry> mPapers;
};
