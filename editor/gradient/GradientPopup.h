#pragma once

#include "CoPopup.h"
#include "GradientEngine.h"

#include <QGradient>
#include <QVariantMap>

class CoColorButton;
class CoIconButton;
class CoScrollArea;
class CoSliderBox;
class QDialogButtonBox;
class QGroupBox;
class QLabel;
class QTimer;

namespace GradientButtonPrivate {

class GradientButton_P;
class Gradient_Slider;
class ListWidget;

// The popup of the gradient button: the preset grid above the stop editor with the
// controls of the selected stop. Every change is committed to the button at once;
// "ok" closes, "cancel" and Escape close as rejected (the button then restores what
// it had). In developer testing mode it adds a smoothness box and "load", "save" and
// "remove".
class Popup : public CoPopup
{
    Q_OBJECT

public:
    // The store's presets for an empty source, else the gradients of that ".grd" file.
    Popup(const QString &source, GradientButton_P *store, QWidget *parent = nullptr);

    // Without editing only the presets and the buttons show.
    void setEditable(bool editable);
    // Recoloured first when the store is in single-colour use.
    void setGradient(const QGradient &color, const QGradient &opacity);
    void setTracking(bool tracking);
    int getLastGradientIndex() const;
    void setLastGradientIndex(int index);
    // Emits commit with the current pair at once, or 500 ms later when delayed.
    void updateChange(bool delayed);

    ListWidget *listWidget;
    CoScrollArea *scrollArea;
    QLabel *colorTitleLabel;
    Gradient_Slider *slider;
    QLabel *opacityLabel;
    QFrame *editFrame;
    QGroupBox *opacityGroup;
    CoSliderBox *opacityBox;
    CoSliderBox *opacityLocationBox;
    CoIconButton *opacityDeleteButton;
    QGroupBox *colorGroup;
    CoColorButton *colorButton;
    CoSliderBox *colorLocationBox;
    CoIconButton *colorDeleteButton;
    CoSliderBox *smoothnessBox;
    QDialogButtonBox *buttonBox;
    QTimer *timer;
    GradientButton_P *store;

public Q_SLOTS:
    // Commits, then closes as accepted.
    void accept() override;
    // Closes as rejected; the base reports rejected() as the popup closes.
    void reject() override;

Q_SIGNALS:
    void valueChanged(QGradient color, QGradient opacity, double smoothNess);
    void commit(QGradient color, QGradient opacity, double smoothNess);
    void load();
    void save(QVariantMap m);

protected:
    // Scrolls the selected preset to the top.
    void showEvent(QShowEvent *event) override;

private Q_SLOTS:
    void onValueChanged(QGradient color, QGradient opacity);
    void onHandleChanged(int index);
    void onColorChanged(QColor color);
    void onColorPickerStarted();
    void onColorPickerFinished();
    void onOpacityChanged(double value);
    void onSmoothnessChanged(double value);
    void onDelete();
    void onPositionChanged(double value);
    void onCommit();
    void onPresetSelected(vSliderHandle color, vSliderHandle opacity, bool dblclk);
    void onLoad();
    void onSave();
    void onRemove();
    void onTimerTimeout();
};

} // namespace GradientButtonPrivate
