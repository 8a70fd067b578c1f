#pragma once

#include "EditorPropertyHdrFilter.h"

#include <QList>
#include <QVariant>
#include <QVariantMap>

class CoSliderBox;
class FilterHDRWorker;
class QCheckBox;
class QComboBox;
class QVBoxLayout;

// The HDR tool ("Hdr"): amount, radius and vibrance of the HDR look with
// skin-tone protection, previewed at full size; previews can be cancelled (a
// cancelled preview puts the controls back to the last finished one, or closes
// the panel when none has finished yet). Presets set amount and radius.
//
// In developer testing mode it also offers the tone-mapping operators the engine
// has built, each with controls made from its parameter table and sent as the
// nested "tonemap" map, and the brightness slider behind "more".
class EditorPropertyHDR : public EditorPropertyHdrFilter
{
    Q_OBJECT

public:
    explicit EditorPropertyHDR(EditorArea *area);
    ~EditorPropertyHDR() override;

    CoSliderBox *amountBox() const { return mAmountBox; }
    CoSliderBox *radiusBox() const { return mRadiusBox; }
    CoSliderBox *vibranceBox() const { return mVibranceBox; }
    CoSliderBox *brightnessBox() const { return mBrightnessBox; }
    QCheckBox *skinTonesBox() const { return mSkinTonesBox; }
    // Null outside testing mode.
    QComboBox *tonemapCombo() const { return mTonemapCombo; }
    QWidget *tonemapContainer() const { return mTonemapContainer; }
    FilterHDRWorker *hdrWorker() const { return mHdrWorker; }

    // The controls of the current operator's rows in place of the previous ones:
    // a check box for "checkbox", a slider box for "slider" and "sliderint", none
    // for the other kinds, whose rows pass their defaults.
    void buildTonemapControls(const QList<QVariant> &rows);
    // The control made for a row name, null when that row has none.
    QWidget *tonemapControl(const QString &name) const;
    // The operator's settings from the rows: the controls' values, and the typed
    // defaults of the rows without a control.
    QVariantMap makeTonemapParams() const;
    // Enables the controls of rows with "related" names by the states they name.
    void updateTonmapControls();

protected:
    ActionProperty makeProperty(bool finalRun) override;
    void onSourceImagePrepared() override;
    void onControlsReverted() override;
    void onMoreButtonToggled(int index, bool checked) override;

private Q_SLOTS:
    void onSliderBoxValueChanged();
    void onTonemapChanged();
    void onTonemapControlChanged();

private:
    struct TonemapRow
    {
        QVariantMap row;
        QWidget *widget = nullptr;
    };
    void _clearTonemapControls();

    FilterHDRWorker *mHdrWorker;
    CoSliderBox *mAmountBox;
    CoSliderBox *mRadiusBox;
    CoSliderBox *mVibranceBox;
    QCheckBox *mSkinTonesBox;
    CoSliderBox *mBrightnessBox;
    QComboBox *mTonemapCombo = nullptr;
    QWidget *mTonemapContainer = nullptr;
    QVBoxLayout *mTonemapLayout = nullptr;
    QList<TonemapRow> mTonemapRows;
};
