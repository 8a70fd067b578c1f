#pragma once

#include "EditorFilmLightTab.h"

#include <QPixmap>

class EditorFilmBokehShapeButton;
class QButtonGroup;

// The light tab of bokeh (":/res/filter/bokeh"): out-of-focus light discs in the
// shape of the bokeh-shape button and in the colours of one of nine modes (0 takes
// them from the photo, 1 to 8 are the swatches of the mode row), with angle and
// aspect ratio. Shape and colour mode reach the renderer as "controlparameters".
// The tab remembers nothing per description: the values last set stay.
class EditorFilmBokehWidget : public EditorFilmLightTab
{
    Q_OBJECT

public:
    static constexpr int kModeCount = 9;

    explicit EditorFilmBokehWidget(EditorFilmPanel *panel, QWidget *parent = nullptr);

    QString name() const override;

    // "shape000" … "shape003" (the shape button's four files) and the colour
    // mode's "color", "color0", "color1", "color2" texts; empty without a shape.
    QVariantMap makeControlParams() const;
    int colorMode() const { return mColorMode; }
    QButtonGroup *modeButtons() const { return mModeButtons; }
    EditorFilmBokehShapeButton *shapeButton() const { return mShapeButton; }

    // The swatch of mode 1 … 8 at a backing scale factor: 24 × 20 points, the
    // mode's colours left to right; and the selected look laid over a checked one.
    static QPixmap modeSwatch(int mode, qreal factor);
    static QPixmap selectedSwatch(qreal factor);
    // The colour mode a stored "color" text names: its last three characters as a
    // number of a mode, else 0.
    static int modeOfColorText(const QString &text);

protected:
    QVariantMap controlParameters() const override { return makeControlParams(); }
    void enterStored(const QVariantMap &parameters) override;

private Q_SLOTS:
    void onModeButtonClicked(int id);

private:
    QButtonGroup *mModeButtons;
    EditorFilmBokehShapeButton *mShapeButton;
    int mColorMode = 0;
};
