/*
 * Keeps a list of controls paired with their recorded values. The add methods take the first
 * record, commit() refreshes the list in place and revert() writes it back with signals blocked.
 * The list holds plain QObject pointers, so _valueOf and revert() each find the type again by
 * casts; a new kind of control needs a branch in both and an add method.
 */
#include "WidgetStateHolder.h"

#include "CoSlider.h"
#include "CoSliderBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>

#include <vector>

WidgetStateHolder::WidgetStateHolder(QObject *parent)
    : QObject(parent)
{
}

void WidgetStateHolder::addSpinBox(QSpinBox *box)
{
    // Recording at once gives revert() a value to restore even before the first commit.
    mEntries.append({box, box->value()});
}

void WidgetStateHolder::addDoubleSpinBox(QDoubleSpinBox *box)
{
    mEntries.append({box, box->value()});
}

void WidgetStateHolder::addCheckBox(QCheckBox *box)
{
    mEntries.append({box, box->isChecked()});
}

void WidgetStateHolder::addRadioButton(QRadioButton *button)
{
    mEntries.append({button, button->isChecked()});
}

void WidgetStateHolder::addSlider(CoSlider *slider)
{
    mEntries.append({slider, slider->value()});
}

void WidgetStateHolder::addSliderBox(CoSliderBox *box)
{
    mEntries.append({box, box->value()});
}

void WidgetStateHolder::addComboBox(QComboBox *box)
{
    mEntries.append({box, box->currentIndex()});
}

QVariant WidgetStateHolder::_valueOf(QObject *control, const QVariant &fallback)
{
    if (auto *spin = qobject_cast<QSpinBox *>(control))
        return spin->value();
    if (auto *spin = qobject_cast<QDoubleSpinBox *>(control))
        return spin->value();
    // One branch serves check boxes and radio buttons, as both derive from QAbstractButton.
    if (auto *check = qobject_cast<QAbstractButton *>(control))
        return check->isChecked();
    if (auto *slider = qobject_cast<CoSlider *>(control))
        return slider->value();
    if (auto *box = qobject_cast<CoSliderBox *>(control))
        return box->value();
    if (auto *combo = qobject_cast<QComboBox *>(control))
        return combo->currentIndex();
    return fallback;
}

void WidgetStateHolder::commit()
{
    // The old value goes in as the fallback, so an entry that no cast matches keeps what it had.
    for (auto &entry : mEntries)
        entry.second = _valueOf(entry.first, entry.second);
    ++mCommitCount;
}

void WidgetStateHolder::revert()
{
    // Every control stays silent for the whole revert: checking one radio button
    // unchecks its neighbours, which must not report it either.
    std::vector<QSignalBlocker> blockers;
    blockers.reserve(size_t(mEntries.size()));
    // Blocked controls do not tell connected widgets either, so after a revert the owner must
    // refresh whatever follows their signals.
    for (const auto &entry : qAsConst(mEntries))
        blockers.emplace_back(entry.first);
    for (const auto &entry : qAsConst(mEntries)) {
        QObject *control = entry.first;
        const QVariant &value = entry.second;
        // Radio buttons of one exclusive group come right in either order. With A recorded as
        // checked and B checked now, B refuses to be unchecked while it is the checked one, and
        // checking A then unchecks it.
        if (auto *spin = qobject_cast<QSpinBox *>(control))
            spin->setValue(value.toInt());
        else if (auto *spin = qobject_cast<QDoubleSpinBox *>(control))
            spin->setValue(value.toDouble());
        else if (auto *check = qobject_cast<QAbstractButton *>(control))
            check->setChecked(value.toBool());
        else if (auto *slider = qobject_cast<CoSlider *>(control))
            slider->setValue(int(value.toDouble()));
        else if (auto *box = qobject_cast<CoSliderBox *>(control))
            box->setValue(value.toDouble());
        else if (auto *combo = qobject_cast<QComboBox *>(control))
            combo->setCurrentIndex(value.toInt());
    }
    // Last blocked first unblocked, so a control added twice ends as it began.
    while (!blockers.empty())
        blockers.pop_back();
}

void WidgetStateHolder::reset()
{
    // commit() raises the count, so the zero has to come after it.
    commit();
    mCommitCount = 0;
}
