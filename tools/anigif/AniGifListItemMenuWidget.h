#pragma once

#include "AniGifListItem.h"

#include <QWidget>

class CoIconButton;
class CoSliderBox;
class QAbstractButton;
class QButtonGroup;
class QGroupBox;

// The panel that sets the time and transition of frames, shown in a popup: in
// cell mode time, effect and delete, each change reported at once; in time or
// effect mode one of the two with buttons that apply it to the selected or to all
// frames. It changes nothing itself, it only reports the user's choices.
class AniGifListItemMenuWidget : public QWidget
{
    Q_OBJECT

public:
    enum Mode { CellMode = 0, TimeMode = 1, EffectMode = 2 };

    AniGifListItemMenuWidget(Mode mode, QWidget *parent = nullptr);

    Mode mode() const { return mMode; }
    // Milliseconds, the box's seconds rounded to the nearest millisecond.
    int time() const;
    // Shows the time in hundredths of a second; reports timeChanged when the value
    // the box holds changes.
    void setTime(int time);
    // The checked effect, -1 when none is checked.
    AniGifListItem::Effect effect() const;
    // Checks the effect's box (-1: none), silently.
    void setEffect(AniGifListItem::Effect effect);
    void setSelectedCount(int count);

    CoSliderBox *timeBox() const { return mTimeBox; }
    QGroupBox *timeGroup() const { return mTimeGroup; }
    QGroupBox *effectGroup() const { return mEffectGroup; }
    QButtonGroup *effectButtons() const { return mEffectButtons; }
    CoIconButton *deleteButton() const { return mDeleteButton; }
    QWidget *applyRow() const { return mApplyRow; }
    CoIconButton *applyToSelectedButton() const { return mApplyToSelectedButton; }
    CoIconButton *applyToAllButton() const { return mApplyToAllButton; }

Q_SIGNALS:
    void timeChanged(int time);
    void effectChanged(AniGifListItem::Effect effect);
    void deleteButtonClicked();
    void applyButtonClicked(bool applyToAll);

private Q_SLOTS:
    void onSliderBoxValueChanged(double value);
    void onEffectCheckBoxClicked(QAbstractButton *button);
    void onButtonClicked();

private:
    QGroupBox *mTimeGroup;
    CoSliderBox *mTimeBox;
    QGroupBox *mEffectGroup;
    QButtonGroup *mEffectButtons;
    CoIconButton *mDeleteButton;
    QWidget *mApplyRow;
    CoIconButton *mApplyToSelectedButton;
    CoIconButton *mApplyToAllButton;
    Mode mMode;
};
