#pragma once

#include "ActionProperty.h"

#include <QFrame>
#include <QList>
#include <QVariant>

class CoIconButton;
class QCheckBox;
class QStackedWidget;

// The six slots of film or light effects in the recipe panel. A slot with
// parameters is filled (a switch, its title and a delete button); an empty one
// offers an add button. Slots never move: deleting leaves a gap. The switched-on
// effects in slot order are what the processing chain applies. Setting or
// restoring effects emits nothing; only the user's switch and delete do.
class BatchControlFilmListFrame : public QFrame
{
    Q_OBJECT

public:
    static constexpr int SlotCount = 6;

    explicit BatchControlFilmListFrame(QWidget *parent);
    ~BatchControlFilmListFrame() override;

    // An empty action for an index outside the slots.
    ActionProperty actionProperty(int index) const;
    // The switched-on effects in slot order.
    QList<ActionProperty> actionPropertyList() const;
    // The same from the slots before index only.
    QList<ActionProperty> actionPropertyListBeforeIndex(int index) const;

    // Six maps {"action", "actionName", "parameters", "enabled"} in slot order.
    QVariant saveState() const;
    void restoreState(const QVariant &state);

    // The widgets of a slot, for tests and the panel's look.
    QStackedWidget *slotBox(int index) const;
    QCheckBox *slotCheckBox(int index) const;
    CoIconButton *slotAddButton(int index) const;
    CoIconButton *slotTitleButton(int index) const;
    CoIconButton *slotDeleteButton(int index) const;

public Q_SLOTS:
    // False for an index outside the slots. A new or edited effect is switched on.
    bool setActionProperty(int index, const ActionProperty &actionProperty);

Q_SIGNALS:
    void addRequested(int index);
    void editRequested(int index);
    // The user switched an effect on or off or deleted one.
    void changed();

private Q_SLOTS:
    void onAddButtonClicked();
    void onDeleteButtonClicked();
    void onCheckBoxClicked(bool checked);
    void onTitleButtonClicked();

private:
    struct Slot
    {
        QStackedWidget *box = nullptr;
        CoIconButton *addButton = nullptr;
        QCheckBox *checkBox = nullptr;
        CoIconButton *titleButton = nullptr;
        CoIconButton *deleteButton = nullptr;
        ActionProperty action;
    };
    // The slot index a sender carries, or -1.
    int _senderSlot() const;
    void _showFilled(Slot *slot, bool enabled);
    void _showEmpty(Slot *slot);

    QList<Slot *> mSlots;
};
