#include "BatchControlFilmListFrame.h"

#include "CoFix.h"
#include "CoIconButton.h"
#include "WheelEventEater.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
const char kBatchSlotIndex[] = "_slotIndex";
} // namespace

BatchControlFilmListFrame::BatchControlFilmListFrame(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("listFrame"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    for (int i = 0; i < SlotCount; ++i) {
        auto *slot = new Slot;
        auto *row = new QFrame(this);
        row->setObjectName(QStringLiteral("row"));
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->setSpacing(0);

        slot->box = new QStackedWidget(row);
        slot->box->setObjectName(QStringLiteral("leftBox"));
        slot->addButton = new CoIconButton(QStringLiteral("editor_plus"), slot->box);
        slot->addButton->setProperty(kBatchSlotIndex, i);
        slot->addButton->setProperty("_style", QStringLiteral("minIcon"));
        slot->checkBox = new QCheckBox(slot->box);
        slot->checkBox->setProperty(kBatchSlotIndex, i);
        slot->box->addWidget(slot->addButton);
        slot->box->addWidget(slot->checkBox);
        rowLayout->addWidget(slot->box);

        slot->titleButton = new CoIconButton(row);
        slot->titleButton->setObjectName(QStringLiteral("titleButton"));
        slot->titleButton->setProperty(kBatchSlotIndex, i);
        slot->titleButton->setEnabled(false);
        WheelEventEater::instance()->addButton(slot->titleButton);
        rowLayout->addWidget(slot->titleButton, 1, Qt::AlignVCenter);

        slot->deleteButton = new CoIconButton(QStringLiteral("batch_close"), row);
        slot->deleteButton->setProperty(kBatchSlotIndex, i);
        slot->deleteButton->setProperty("_style", QStringLiteral("minIcon"));
        slot->deleteButton->setEnabled(false);
        rowLayout->addWidget(slot->deleteButton);

        connect(slot->addButton, &CoIconButton::clicked, this, &BatchControlFilmListFrame::onAddButtonClicked);
        connect(slot->checkBox, &QCheckBox::clicked, this, &BatchControlFilmListFrame::onCheckBoxClicked);
        connect(slot->checkBox, &QCheckBox::toggled, slot->titleButton, &CoIconButton::setEnabled);
        connect(slot->titleButton, &CoIconButton::clicked, this, &BatchControlFilmListFrame::onTitleButtonClicked);
        connect(slot->deleteButton, &CoIconButton::clicked, this, &BatchControlFilmListFrame::onDeleteButtonClicked);

        layout->addWidget(row);
        mSlots << slot;
    }
}

BatchControlFilmListFrame::~BatchControlFilmListFrame()
{
    qDeleteAll(mSlots);
}

ActionProperty BatchControlFilmListFrame::actionProperty(int index) const
{
    if (index < 0 || index >= SlotCount)
        return ActionProperty();
    return mSlots[index]->action;
}

QList<ActionProperty> BatchControlFilmListFrame::actionPropertyList() const
{
    return actionPropertyListBeforeIndex(SlotCount);
}

QList<ActionProperty> BatchControlFilmListFrame::actionPropertyListBeforeIndex(int index) const
{
    QList<ActionProperty> list;
    const int end = qMin(index, int(SlotCount));
    for (int i = 0; i < end; ++i) {
        if (mSlots[i]->checkBox->isChecked())
            list << mSlots[i]->action;
    }
    return list;
}

bool BatchControlFilmListFrame::setActionProperty(int index, const ActionProperty &actionProperty)
{
    if (index < 0 || index >= SlotCount)
        return false;
    Slot *slot = mSlots[index];
    slot->action = actionProperty;
    if (!actionProperty.parameters().isEmpty())
        _showFilled(slot, true);
    else
        _showEmpty(slot);
    return true;
}

QVariant BatchControlFilmListFrame::saveState() const
{
    QVariantList list;
    for (const Slot *slot : mSlots) {
        list << QVariantMap{{QStringLiteral("action"), slot->action.action()},
                            {QStringLiteral("actionName"), slot->action.actionName()},
                            {QStringLiteral("parameters"), slot->action.parameters()},
                            {QStringLiteral("enabled"), slot->checkBox->isChecked()}};
    }
    return list;
}

void BatchControlFilmListFrame::restoreState(const QVariant &state)
{
    // Anything but a list restores six empty slots.
    const QVariantList list = state.type() == QVariant::List ? state.toList() : QVariantList();
    for (int i = 0; i < SlotCount; ++i) {
        Slot *slot = mSlots[i];
        if (i >= list.size()) {
            slot->action = ActionProperty();
            _showEmpty(slot);
            continue;
        }
        const QVariantMap entry = list[i].toMap();
        slot->action = ActionProperty(entry.value(QStringLiteral("action")).toString(),
                                      entry.value(QStringLiteral("actionName")).toString(),
                                      entry.value(QStringLiteral("parameters")).toMap());
        if (!slot->action.parameters().isEmpty())
            _showFilled(slot, entry.value(QStringLiteral("enabled")).toBool());
        else
            _showEmpty(slot);
    }
}

QStackedWidget *BatchControlFilmListFrame::slotBox(int index) const
{
    return index >= 0 && index < SlotCount ? mSlots[index]->box : nullptr;
}

QCheckBox *BatchControlFilmListFrame::slotCheckBox(int index) const
{
    return index >= 0 && index < SlotCount ? mSlots[index]->checkBox : nullptr;
}

CoIconButton *BatchControlFilmListFrame::slotAddButton(int index) const
{
    return index >= 0 && index < SlotCount ? mSlots[index]->addButton : nullptr;
}

CoIconButton *BatchControlFilmListFrame::slotTitleButton(int index) const
{
    return index >= 0 && index < SlotCount ? mSlots[index]->titleButton : nullptr;
}

CoIconButton *BatchControlFilmListFrame::slotDeleteButton(int index) const
{
    return index >= 0 && index < SlotCount ? mSlots[index]->deleteButton : nullptr;
}

int BatchControlFilmListFrame::_senderSlot() const
{
    const QObject *object = sender();
    if (!object)
        return -1;
    bool ok = false;
    const int index = object->property(kBatchSlotIndex).toInt(&ok);
    return ok && index >= 0 && index < SlotCount ? index : -1;
}

void BatchControlFilmListFrame::_showFilled(Slot *slot, bool enabled)
{
    slot->box->setCurrentIndex(1);
    slot->checkBox->setChecked(enabled);
    slot->titleButton->setText(slot->action.actionName());
    slot->titleButton->setEnabled(enabled);
    slot->deleteButton->setEnabled(true);
    slot->deleteButton->show();
}

void BatchControlFilmListFrame::_showEmpty(Slot *slot)
{
    slot->box->setCurrentIndex(0);
    slot->checkBox->setChecked(false);
    slot->titleButton->setText(QString());
    slot->titleButton->setEnabled(false);
    slot->deleteButton->setEnabled(false);
    slot->deleteButton->hide();
}

void BatchControlFilmListFrame::onAddButtonClicked()
{
    const int index = _senderSlot();
    if (index < 0)
        return;
    CoFix::fixHover(mSlots[index]->addButton);
    Q_EMIT addRequested(index);
}

void BatchControlFilmListFrame::onTitleButtonClicked()
{
    const int index = _senderSlot();
    if (index < 0)
        return;
    Q_EMIT editRequested(index);
}

void BatchControlFilmListFrame::onCheckBoxClicked(bool)
{
    if (_senderSlot() < 0)
        return;
    Q_EMIT changed();
}

void BatchControlFilmListFrame::onDeleteButtonClicked()
{
    const int index = _senderSlot();
    if (index < 0)
        return;
    CoFix::fixHover(mSlots[index]->deleteButton);
    setActionProperty(index, ActionProperty());
    Q_EMIT changed();
}
