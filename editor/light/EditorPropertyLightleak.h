#pragma once

#include "EditorPropertyLightEffect.h"

class QLayout;

// The light-leak tool ("Lightleak"): the test light leaks, named by their key with
// its first character upper-cased and "-" as blanks, and a smaller set of generated
// controls: slider boxes, check boxes and colours, one row each.
class EditorPropertyLightleak : public EditorPropertyLightEffect
{
    Q_OBJECT

public:
    explicit EditorPropertyLightleak(EditorArea *area);
    ~EditorPropertyLightleak() override;

    // The generated widgets on screen.
    const QVector<QWidget *> &generatedWidgets() const { return controlWidgets; }

protected:
    void loadData() override;
    void makeControls() override;
    QVariantMap makeControlParams() const override;

private:
    void removeControls();

    // The grid rows of the generated colours, taken out with their widgets.
    QVector<QLayout *> controlRows;
    QList<CoSliderBox *> controlSliders;
};
