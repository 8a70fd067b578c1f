// The generated filter categories of the recipe panel: controls built from the
// workers' batch parameters, the value slots that write into them, the category
// switches and resets, and the rules of the colour filter's hdr and magic colour
// boxes.
#include "BatchControlFrame.h"

#include "BatchControlGroupFrame.h"
#include "CoElidedLabel.h"
#include "CoIconButton.h"
#include "CoSliderBox.h"
#include "FilterBatchParameter.h"
#include "FilterWorkerRegistry.h"
#include "WheelEventEater.h"
#include "WidgetUtil.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QSet>
#include <QStandardItemModel>
#include <cmath>

namespace {

// The three tags below are the only link from a generated control back to its filter. The shared
// slots learn from them which category to mark, which processing group to announce and which
// parameter to write, so a control without them is ignored by those slots.
const char kFilterCategoryProperty[] = "_categoryIndex";
const char kFilterGroupProperty[] = "_groupId";
const char kFilterParamProperty[] = "_paramPtr";
// Set on the colour filter's hdr or magic colour box while its worker is not registered.
const char kFilterNoWorkerProperty[] = "_noWorker";
// Combo entries with this accessible description draw as a separator line.
constexpr int kFilterSeparatorRole = Qt::AccessibleDescriptionRole;
// Shared by a combo's label and the combo itself, which gives the two grid columns of a combo row
// equal widths.
constexpr int kFilterComboWidth = 102;

const QString &filterColorName()
{
    static const QString name = QStringLiteral("Color");
    return name;
}

// Each control that edits a parameter must pass through here before its change signal is of use.
// The tag holds a bare pointer and keeps nothing alive, so the parameter has to outlive the
// control's last signal.
void tagFilterControl(QWidget *control, int categoryIndex, int groupId, FilterBatchParameter *parameter)
{
    control->setProperty(kFilterCategoryProperty, categoryIndex);
    control->setProperty(kFilterGroupProperty, groupId);
    // The pointer goes in as a FilterBatchParameter pointer and must come out as the same type,
    // because a cast through void does not adjust the address for a derived class. Narrowing to
    // the concrete kind is done only after reading it back.
    control->setProperty(kFilterParamProperty, QVariant::fromValue(static_cast<void *>(parameter)));
}

// Whether a switch of the colour filter opens its sliders: checked, and its worker is there.
bool filterSwitchOn(const QCheckBox *box)
{
    // A box that was never marked has an invalid property, which reads as false, so it counts as
    // having its worker. A null box counts as off, which lets callers ask before the box is built.
    return box && box->isChecked() && !box->property(kFilterNoWorkerProperty).toBool();
}

// The parameter a control carries, or null.
FilterBatchParameter *filterParameterOf(const QObject *control)
{
    if (!control)
        return nullptr;
    QVariant value = control->property(kFilterParamProperty);
    if (!value.isValid() || !value.convert(QMetaType::VoidStar))
        return nullptr;
    return static_cast<FilterBatchParameter *>(value.value<void *>());
}

// The control that sent a value change and its parameter of the expected kind, or null.
template <class Control, class Parameter> Parameter *filterTarget(QObject *sender, Control *&control)
{
    // A sender of another class gives a null control here, and the lookup then yields a null
    // parameter. Callers therefore need to test only the parameter before they use the control.
    control = qobject_cast<Control *>(sender);
    return dynamic_cast<Parameter *>(filterParameterOf(control));
}

// Cuts toward zero instead of rounding: 12.9 becomes 12 and -12.9 becomes -12. Slider values and
// the magic colour distance both go through it, so the two stay in whole steps.
int filterTruncated(double value)
{
    return int(std::trunc(value));
}

} // namespace

void BatchControlFrame::addFilter(int categoryIndex, int groupId, int order, const QString &name,
                                  const QList<FilterBatchParameter *> &parameters)
{
    // The index selects an element of the two-element category arrays here and later in
    // addFilterDone, which does not check it again.
    if (categoryIndex < 0 || categoryIndex > 1)
        return;
    QList<QWidget *> widgets;
    const QList<FilterBatchParameter *> all =
        addFilterOne(categoryIndex, groupId, name, parameters, mCategoryGrid[categoryIndex], widgets);
    // The returned list also holds group members, so they are owned along with the rest. The test
    // for duplicates keeps a parameter that arrives twice from being listed, and later deleted,
    // twice.
    for (FilterBatchParameter *parameter : all) {
        if (!mOwnedParameters.contains(parameter))
            mOwnedParameters << parameter;
    }
    if (all.isEmpty())
        return;
    auto *record = new BatchFilterRecord;
    record->categoryIndex = categoryIndex;
    record->groupId = groupId;
    record->order = order;
    record->name = name;
    record->parameters = all;
    record->widgets = widgets;
    mFilterRecords << record;
}

// Calls itself for the members of a group, with the group's own grid but the same widgets list, so
// the list ends up flat and in build order whatever the nesting. Without a grid it builds nothing
// and returns the parameters unchanged.
QList<FilterBatchParameter *> BatchControlFrame::addFilterOne(int categoryIndex, int groupId, const QString &name,
                                                              const QList<FilterBatchParameter *> &parameters,
                                                              QGridLayout *grid, QList<QWidget *> &widgets)
{
    QList<FilterBatchParameter *> result = parameters;
    if (!grid)
        return result;
    QWidget *host = grid->parentWidget();
    // A worker lists the members of a group beside it; they are built under it.
    QSet<const FilterBatchParameter *> members;
    // The members are gathered in a first pass because a member may stand before its group in the
    // list. Without this it would get one control in the outer grid and a second one under the
    // group.
    for (const FilterBatchParameter *parameter : parameters) {
        if (parameter && parameter->type() == 4) {
            for (const FilterBatchParameter *member :
                 static_cast<const FilterBatchGroupParameter *>(parameter)->parameterList())
                members.insert(member);
        }
    }

    for (FilterBatchParameter *parameter : parameters) {
        if (!parameter || members.contains(parameter))
            continue;
        // Read anew for each parameter, since a group takes two rows and a check box that joins an
        // earlier line takes none. An empty QGridLayout already reports one row, so the first
        // control lands in row 1.
        const int row = grid->rowCount();
        // The type number decides which class the static_cast below assumes, so both have to
        // change together. A type without a case gets no control but stays in the result, and its
        // value is still saved and restored with the record.
        switch (parameter->type()) {
        case 1: {
            auto *check = static_cast<FilterBatchCheckParameter *>(parameter);
            auto *box = new QCheckBox(parameter->displayName(), host);
            tagFilterControl(box, categoryIndex, groupId, parameter);
            box->setChecked(check->value());
            // Listens to clicked, not toggled: setChecked during a reset or restore does not emit
            // clicked, so only the user's own click reaches the value slot.
            connect(box, &QCheckBox::clicked, this, &BatchControlFrame::onFilterCheckBoxChanged);
            // The position chooses the layout: negative puts the box alone in the right column,
            // zero opens a horizontal line across both columns, and positive joins the line opened
            // before. With positions 0 and 1 in a row, the second box lands beside the first one.
            if (check->pos() < 0) {
                grid->addWidget(box, row, 1);
            } else if (check->pos() == 0) {
                auto *line = new QHBoxLayout;
                line->setContentsMargins(0, 0, 0, 0);
                line->addWidget(box);
                grid->addLayout(line, row, 0, 1, 2);
            } else {
                // A joined box adds no grid row, so the last row is still the one holding the
                // line, and a third box can join it the same way. This works only while the
                // parameters of one line follow each other directly.
                QLayoutItem *cell = row > 0 ? grid->itemAtPosition(row - 1, 0) : nullptr;
                if (auto *line = cell ? qobject_cast<QHBoxLayout *>(cell->layout()) : nullptr) {
                    line->addWidget(box);
                    line->addStretch(1);
                }
            }
            _buildColorRules(name, categoryIndex, parameter, box, widgets);
            widgets << box;
            break;
        }
        case 2: {
            auto *combo = static_cast<FilterBatchComboParameter *>(parameter);
            auto *label = new CoElidedLabel(host);
            label->setText(parameter->displayName());
            label->setTextElideMode(Qt::ElideRight);
            label->setToolTipWhenElided(true);
            label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            label->setFixedWidth(kFilterComboWidth);
            auto *box = new QComboBox(host);
            box->setMaxVisibleItems(25);
            box->setFixedWidth(kFilterComboWidth);
            tagFilterControl(box, categoryIndex, groupId, parameter);
            for (const FilterBatchComboParameter::Entry &entry : combo->valueList()) {
                // A null value marks a separator entry; an entry meant as a choice needs a
                // non-null value, which is also what the change slot stores and what a restore
                // searches for.
                if (!entry.second.isNull()) {
                    box->addItem(QIcon(), entry.first, entry.second);
                } else {
                    box->addItem(QString(), QVariant());
                    box->setItemData(box->count() - 1, QStringLiteral("separator"), kFilterSeparatorRole);
                    // A separator line is never a choice.
                    if (auto *model = qobject_cast<QStandardItemModel *>(box->model()))
                        if (QStandardItem *item = model->item(box->count() - 1))
                            item->setEnabled(false);
                }
            }
            // Done before the signal is connected, so the initial selection neither writes to the
            // parameter nor marks the recipe as modified.
            box->setCurrentIndex(0);
            connect(box, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                    &BatchControlFrame::onFilterComboBoxChanged);
            WheelEventEater::instance()->addComboBox(box);
            grid->addWidget(label, row, 0, Qt::AlignVCenter);
            grid->addWidget(box, row, 1);
            widgets << box;
            break;
        }
        case 3: {
            auto *slider = static_cast<FilterBatchSliderParameter *>(parameter);
            auto *box = new CoSliderBox(CoSliderBox::Integer, host);
            box->setSliderType(CoSlider::Bar);
            box->setPrefix(parameter->displayName());
            box->setSuffix(slider->sliderSuffix());
            box->setTracking(false);
            tagFilterControl(box, categoryIndex, groupId, parameter);
            QVector<double> stops;
            for (int stop : slider->centerValues())
                stops << double(stop);
            box->setRange(slider->minValue(), stops, slider->maxValue());
            {
                const QSignalBlocker block(box);
                box->setValue(slider->value());
            }
            box->setDefaultValue(slider->value());
            box->sliderWidget()->setProperty("_style", slider->sliderStyle());
            connect(box, &CoSliderBox::valueChanged, this, &BatchControlFrame::onFilterSliderBoxChanged);
            grid->addWidget(box, row, 0, 1, 2);
            widgets << box;
            // Called after the slider has joined the widgets list, unlike for a check box, because
            // the rule searches that list for the two linked magic colour sliders and must find
            // the one just built.
            _buildColorRules(name, categoryIndex, parameter, box, widgets);
            break;
        }
        case 4: {
            auto *group = static_cast<FilterBatchGroupParameter *>(parameter);
            auto *box = new QCheckBox(parameter->displayName(), host);
            tagFilterControl(box, categoryIndex, groupId, parameter);
            box->setChecked(group->value());
            connect(box, &QCheckBox::clicked, this, &BatchControlFrame::onFilterCheckBoxChanged);
            grid->addWidget(box, row, 0, 1, 2);
            widgets << box;
            const QList<FilterBatchParameter *> children = group->parameterList();
            if (!children.isEmpty()) {
                auto *frame = new QFrame(host);
                auto *sub = new QGridLayout(frame);
                sub->setContentsMargins(0, 0, 0, 0);
                sub->setVerticalSpacing(grid->verticalSpacing());
                grid->addWidget(frame, row + 1, 0, 1, 2);
                // Sets the starting state by hand, as the connection below reports only later
                // changes. It uses toggled, so a reset or a restored recipe that flips the box
                // also opens or closes the members.
                frame->setVisible(box->isChecked());
                connect(box, &QCheckBox::toggled, frame, &QWidget::setVisible);
                // The returned list is not needed, because the loop below adds the children
                // itself. It skips those the worker already listed beside the group, so a member
                // is saved once and not twice.
                addFilterOne(categoryIndex, groupId, name, children, sub, widgets);
                for (FilterBatchParameter *child : children) {
                    if (!result.contains(child))
                        result << child;
                }
            }
            break;
        }
        case 5: {
            auto *line = new QFrame(host);
            line->setObjectName(QStringLiteral("separator"));
            line->setFrameShape(QFrame::HLine);
            grid->addWidget(line, row, 0, 1, 2);
            break;
        }
        default:
            break;
        }
    }
    return result;
}

// Remembers the controls that depend on each other while they are built, and sets their first
// visibility. It relies on build order: the hdr and magic colour boxes must come before the skin
// tones box and before their sliders, since a slider built ahead of its box is neither hidden nor
// added to the list that the box shows and hides.
void BatchControlFrame::_buildColorRules(const QString &name, int categoryIndex, FilterBatchParameter *parameter,
                                         QWidget *control, const QList<QWidget *> &widgets)
{
    if (categoryIndex != 0 || name != filterColorName())
        return;
    const QString key = parameter->name();
    if (parameter->type() == 1) {
        auto *box = static_cast<QCheckBox *>(control);
        if (key == QLatin1String("hdr") || key == QLatin1String("magiccolor")) {
            const bool hdr = key == QLatin1String("hdr");
            (hdr ? mHdrCheck : mMagicColorCheck) = box;
            box->setProperty("_highlight", true);
            // A switch whose worker is not built would do nothing: it is not offered.
            if (!FilterWorkerRegistry::contains(
                    QString::fromLatin1(hdr ? "FilterHDRWorker" : "FilterMagicColorWorker"))) {
                // The mark is needed besides hiding, because a restored recipe can still check the
                // hidden box. With the mark, filterSwitchOn stays false and the dependent sliders
                // do not appear without their switch.
                box->setProperty(kFilterNoWorkerProperty, true);
                box->hide();
            }
            // After the click's own value change, so the visibility follows the box.
            connect(box, &QCheckBox::toggled, this, &BatchControlFrame::onFilterManualCheckBoxToggled,
                    Qt::QueuedConnection);
        } else if (key == QLatin1String("skintones")) {
            mSkinTonesCheck = box;
            // The skin tones box starts hidden only when both switches are known and both are off;
            // one active switch is enough to show it.
            if (mHdrCheck && mMagicColorCheck && !filterSwitchOn(mHdrCheck) && !filterSwitchOn(mMagicColorCheck))
                box->hide();
        }
        return;
    }
    if (parameter->type() != 3)
        return;
    if (key.startsWith(QLatin1String("magiccolor/"))) {
        if (mMagicColorCheck) {
            control->setVisible(filterSwitchOn(mMagicColorCheck));
            mMagicColorWidgets << control;
        }
        // The two sliders may be built in either order, so the list is searched again for each
        // magic colour slider until both are found.
        for (QWidget *widget : widgets) {
            const FilterBatchParameter *p = filterParameterOf(widget);
            if (!p)
                continue;
            if (p->name() == QLatin1String("magiccolor/amountDrk"))
                mMagicDarkSlider = qobject_cast<CoSliderBox *>(widget);
            else if (p->name() == QLatin1String("magiccolor/amountBrt"))
                mMagicBrightSlider = qobject_cast<CoSliderBox *>(widget);
        }
        // The distance is dark minus bright and may be negative: 50 and 30 give 20, 30 and 50 give
        // -20. It is the state that the slider slot uses to move the bright slider along with the
        // dark one.
        if (mMagicDarkSlider && mMagicBrightSlider)
            mMagicDifference = filterTruncated(mMagicDarkSlider->value() - mMagicBrightSlider->value());
    } else if (key.startsWith(QLatin1String("hdr/"))) {
        if (mHdrCheck) {
            control->setVisible(filterSwitchOn(mHdrCheck));
            mHdrWidgets << control;
        }
    }
}

// Sliders of both categories go into one list, so their value fields line up across the two groups
// as well. A category without a record is hidden as a whole, and controls added after this call
// would miss the alignment and the focus setting.
void BatchControlFrame::addFilterDone()
{
    QList<CoSliderBox *> sliders;
    bool categoryUsed[2] = {false, false};
    for (const BatchFilterRecord *record : qAsConst(mFilterRecords)) {
        categoryUsed[record->categoryIndex] = true;
        for (QWidget *widget : record->widgets) {
            if (auto *box = qobject_cast<CoSliderBox *>(widget))
                sliders << box;
        }
    }
    CoSliderBox::adjustGroupLayout(sliders);
    WidgetUtil::setNoFocusChildren(this);
    for (int category = 0; category < 2; ++category) {
        mCategoryGroups[category]->setVisible(categoryUsed[category]);
        updateFilterView(category);
    }
}

// The list is a copy in the order of the addFilter calls, but it points to the panel's own
// records, so a reader sees the parameters' current values and must not delete anything.
QList<const BatchFilterRecord *> BatchControlFrame::filterRecords() const
{
    QList<const BatchFilterRecord *> records;
    for (const BatchFilterRecord *record : mFilterRecords)
        records << record;
    return records;
}

// Common end of the three value slots, which must have written the parameter by now. The group's
// mark and the modified flag are brought up to date before filterChanged, so a directly connected
// listener finds both current. The group id tells the chain which processing group changed.
void BatchControlFrame::_filterValueChanged(const QWidget *control)
{
    updateFilterView(control->property(kFilterCategoryProperty).toInt());
    _markModified();
    Q_EMIT filterChanged(control->property(kFilterGroupProperty).toInt());
}

void BatchControlFrame::onFilterCheckBoxChanged()
{
    QCheckBox *box = nullptr;
    // Group boxes are connected to this slot too. The cast to the check parameter decides: a
    // parameter of another kind gives null, and the click then changes nothing.
    auto *parameter = filterTarget<QCheckBox, FilterBatchCheckParameter>(sender(), box);
    if (mUpdating || !parameter)
        return;
    parameter->setValue(box->isChecked());
    _filterValueChanged(box);
}

void BatchControlFrame::onFilterComboBoxChanged()
{
    QComboBox *box = nullptr;
    auto *parameter = filterTarget<QComboBox, FilterBatchComboParameter>(sender(), box);
    // currentIndexChanged and the slider's valueChanged also follow changes made by code, so the
    // updating flag is what keeps a reset or restore from being taken for a user's edit.
    if (mUpdating || !parameter)
        return;
    parameter->setValue(box->currentData(Qt::UserRole));
    _filterValueChanged(box);
}

void BatchControlFrame::onFilterSliderBoxChanged()
{
    CoSliderBox *box = nullptr;
    auto *parameter = filterTarget<CoSliderBox, FilterBatchSliderParameter>(sender(), box);
    if (mUpdating || !parameter)
        return;
    parameter->setValue(filterTruncated(box->value()));
    if (mMagicDarkSlider && mMagicBrightSlider) {
        // Moving the dark slider drags the bright one at the stored distance. With dark 60 and
        // bright 40 the distance is 20, so dark 75 moves bright to 55.
        if (box == mMagicDarkSlider) {
            int bright = filterTruncated(mMagicDarkSlider->value() - mMagicDifference);
            // The limit changes only the bright value and not the stored distance. At distance 20,
            // dark 10 would give -10 and bright stops at 0; moving dark back to 60 brings bright
            // back to 40.
            bright = bright <= 0 ? 0 : bright > 100 ? 100 : bright;
            {
                // Unblocked, this change would arrive as a move of the bright slider and replace
                // the distance with the limited one, 10 instead of 20 in the case of dark 10 and
                // bright 0.
                const QSignalBlocker block(mMagicBrightSlider);
                mMagicBrightSlider->setValue(bright);
            }
            CoSliderBox *brightBox = nullptr;
            // The blocked signal means that no slot stores the new bright value, so it is written
            // here. The read goes through the slider again, so the parameter matches what the
            // control accepted.
            if (auto *brightParameter =
                    filterTarget<CoSliderBox, FilterBatchSliderParameter>(mMagicBrightSlider, brightBox))
                brightParameter->setValue(filterTruncated(brightBox->value()));
        } else if (box == mMagicBrightSlider) {
            // Only a move of the bright slider by the user sets a new distance; the dark slider
            // stays where it is.
            mMagicDifference = filterTruncated(mMagicDarkSlider->value() - mMagicBrightSlider->value());
        }
    }
    _filterValueChanged(box);
}

// Serves both category switches and tells them apart by sender; another sender is ignored.
// Switching off only disables the controls, so the parameters keep their values for switching on
// again.
void BatchControlFrame::onFilterOnOffChanged(bool checked)
{
    const int category = sender() == mCategorySwitch[0] ? 0 : sender() == mCategorySwitch[1] ? 1 : -1;
    if (category < 0)
        return;
    mCategoryContent[category]->setEnabled(checked);
    updateFilterView(category);
    _markModified();
    // A category can hold filters of both processing groups, so the signal without a group id is
    // used instead of filterChanged.
    Q_EMIT filterRefreshed();
}

void BatchControlFrame::onFilterResetClicked()
{
    const int category = sender() == mCategoryReset[0] ? 0 : sender() == mCategoryReset[1] ? 1 : -1;
    if (category < 0)
        return;
    // With the flag set, the combo and slider slots return at once. Otherwise each control would
    // announce its own change, and resetting the dark slider would drag the bright one by the old
    // distance.
    mUpdating = true;
    for (const BatchFilterRecord *record : qAsConst(mFilterRecords)) {
        if (record->categoryIndex != category)
            continue;
        for (QWidget *widget : record->widgets) {
            FilterBatchParameter *parameter = filterParameterOf(widget);
            if (!parameter)
                continue;
            // The parameter is reset first because the check box and slider below take their new
            // value from it.
            parameter->reset();
            if (auto *check = qobject_cast<QCheckBox *>(widget))
                check->setChecked(static_cast<FilterBatchCheckParameter *>(parameter)->value());
            else if (auto *combo = qobject_cast<QComboBox *>(widget))
                combo->setCurrentIndex(0);
            else if (auto *slider = qobject_cast<CoSliderBox *>(widget))
                slider->setValue(static_cast<FilterBatchSliderParameter *>(parameter)->value());
        }
    }
    // The linked magic colour sliders keep the distance of their reset values.
    if (mMagicDarkSlider && mMagicBrightSlider)
        mMagicDifference = filterTruncated(mMagicDarkSlider->value() - mMagicBrightSlider->value());
    mUpdating = false;
    // Marks and signals come once, after the flag is cleared and all values are in place, so
    // listeners see the finished reset. The category switch itself keeps its state.
    updateFilterView(category);
    _markModified();
    Q_EMIT filterRefreshed();
}

// The result holds the switch under "enabled" and, next to it, one map per filter under the
// filter's name. Names must therefore be unique within a category and differ from "enabled", as a
// later insert replaces an earlier one. Members of groups are saved too, because the record lists
// them.
QVariantMap BatchControlFrame::_saveCategory(int category) const
{
    QVariantMap state;
    state.insert(QStringLiteral("enabled"), mCategorySwitch[category]->isChecked());
    for (const BatchFilterRecord *record : mFilterRecords) {
        if (record->categoryIndex != category)
            continue;
        QVariantMap values;
        for (const FilterBatchParameter *parameter : record->parameters)
            parameter->saveValue(values);
        state.insert(record->name, values);
    }
    return state;
}

// The caller must hold the updating flag, which this method does not set itself. Without it the
// combo and slider changes below would mark the recipe as modified, emit filterChanged and shift
// the linked bright slider.
void BatchControlFrame::_restoreCategory(int category, const QVariantMap &state)
{
    // A recipe without this entry counts as switched on.
    const bool on = state.value(QStringLiteral("enabled"), true).toBool();
    mCategorySwitch[category]->setChecked(on);
    mCategoryContent[category]->setEnabled(on);
    for (const BatchFilterRecord *record : qAsConst(mFilterRecords)) {
        if (record->categoryIndex != category)
            continue;
        const QVariantMap values = state.value(record->name).toMap();
        // All parameters of the record take their values before a control is touched, so the
        // controls only mirror what the parameters accepted. A filter missing from the recipe gets
        // an empty map.
        for (FilterBatchParameter *parameter : record->parameters)
            parameter->restoreValue(values);
        for (QWidget *widget : record->widgets) {
            FilterBatchParameter *parameter = filterParameterOf(widget);
            if (!parameter)
                continue;
            if (auto *check = qobject_cast<QCheckBox *>(widget)) {
                if (auto *value = dynamic_cast<FilterBatchCheckParameter *>(parameter))
                    check->setChecked(value->value());
            } else if (auto *combo = qobject_cast<QComboBox *>(widget)) {
                // findData returns -1 when the stored value is no longer among the entries; the
                // combo then shows its first entry instead of an empty field.
                if (auto *value = dynamic_cast<FilterBatchComboParameter *>(parameter))
                    combo->setCurrentIndex(qMax(0, combo->findData(value->value())));
            } else if (auto *slider = qobject_cast<CoSliderBox *>(widget)) {
                if (auto *value = dynamic_cast<FilterBatchSliderParameter *>(parameter))
                    slider->setValue(value->value());
            }
        }
    }
    if (mMagicDarkSlider && mMagicBrightSlider)
        mMagicDifference = filterTruncated(mMagicDarkSlider->value() - mMagicBrightSlider->value());
    updateFilterView(0);
    updateFilterView(1);
}

// Runs queued, after the toggle has returned, and reads the boxes' present state instead of the
// signal's argument. It does not look at the updating flag, so the visibility also follows a reset
// or a restored recipe.
void BatchControlFrame::onFilterManualCheckBoxToggled()
{
    auto *box = qobject_cast<QCheckBox *>(sender());
    const FilterBatchParameter *parameter = filterParameterOf(box);
    if (!parameter || !mHdrCheck || !mMagicColorCheck)
        return;
    const bool hdr = parameter->name() == QLatin1String("hdr");
    if (!hdr && parameter->name() != QLatin1String("magiccolor"))
        return;
    // Skin tones belongs to both switches: turning hdr off leaves it visible while magic colour is
    // still on. The sliders below depend on their own switch alone.
    if (mSkinTonesCheck)
        mSkinTonesCheck->setVisible(filterSwitchOn(mHdrCheck) || filterSwitchOn(mMagicColorCheck));
    for (QWidget *widget : hdr ? mHdrWidgets : mMagicColorWidgets)
        widget->setVisible(filterSwitchOn(box));
}
