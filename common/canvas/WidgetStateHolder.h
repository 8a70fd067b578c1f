#pragma once

#include <QList>
#include <QObject>
#include <QPair>
#include <QVariant>

class CoSlider;
class CoSliderBox;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QRadioButton;
class QSpinBox;

// Remembers the values of a panel's controls so that a long filter run can be
// cancelled: the owner adds its controls once, calls reset() when its source image
// is ready, commit() when a run finishes and revert() when one is cancelled, so
// the controls return to the values of the last finished run. A commit count of 0
// at a cancel means no run has finished yet. The controls must live as long as the
// holder (a child of their panel).
class WidgetStateHolder : public QObject
{
    Q_OBJECT

public:
    explicit WidgetStateHolder(QObject *parent = nullptr);

    void addSpinBox(QSpinBox *box);
    void addDoubleSpinBox(QDoubleSpinBox *box);
    void addCheckBox(QCheckBox *box);
    void addRadioButton(QRadioButton *button);
    void addSlider(CoSlider *slider);
    void addSliderBox(CoSliderBox *box);
    void addComboBox(QComboBox *box);

    // Records every control's present value and counts one commit.
    void commit();
    // Sets every control back to its recorded value without any control emitting.
    void revert();
    // commit(), then the count starts again at 0.
    void reset();
    int commitCount() const { return mCommitCount; }

private:
    static QVariant _valueOf(QObject *control, const QVariant &fallback);

    QList<QPair<QObject *, QVariant>> mEntries;
    int mCommitCount = 0;
};
