#pragma once

#include <QObject>

class QAbstractButton;
class QAbstractSpinBox;
class QComboBox;
class QDial;
class QSlider;
class QTabBar;

// The wheel guard of the long tool panels: a registered button, combo box, slider,
// dial, spin box or tab bar never changes on the mouse wheel; the turn goes on to
// its parents, so the enclosing panel scrolls instead. One guard per process, a
// child of the application object.
class WheelEventEater : public QObject
{
    Q_OBJECT

public:
    static WheelEventEater *instance();

    void addButton(QAbstractButton *button);
    // Also gives the combo box the themed item delegate unless it has one already.
    void addComboBox(QComboBox *comboBox);
    void addSlider(QSlider *slider);
    void addDial(QDial *dial);
    void addSpinBox(QAbstractSpinBox *spinBox);
    void addTabBar(QTabBar *tabBar);

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit WheelEventEater(QObject *parent);
};
