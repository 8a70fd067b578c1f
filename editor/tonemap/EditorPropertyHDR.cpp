/*
 * Turns the HDR panel's controls into filter runs. A new source image sets the defaults and starts
 * a run, and later control changes start further ones; makeProperty packs the current values for
 * the worker. In testing mode the chosen operator's parameter rows become controls kept in
 * mTonemapRows. That list is what enabling, lookup and the nested "tonemap" map all work from, so
 * it has to stay in step with the widgets in the container.
 */
#include "EditorPropertyHDR.h"

#include "CoSettings.h"
#include "CoSliderBox.h"
#include "FilterHDRWorker.h"
#include "FilterTonemappingEngine.h"
#include "WheelEventEater.h"
#include "WidgetStateHolder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QVBoxLayout>

namespace {

CoSliderBox *hdrSlider(const QString &prefix, double minimum, const QVector<double> &stops, double maximum,
                       QWidget *parent)
{
    auto *box = new CoSliderBox(CoSliderBox::Integer, parent);
    box->setSliderType(CoSlider::Bar);
    box->setPrefix(prefix);
    box->setRange(minimum, stops, maximum);
    box->setTracking(false);
    return box;
}

// A row's "range" text at "," with empty parts kept.
QStringList hdrRangeParts(const QVariantMap &row)
{
    // A row without a range yields one empty part, not an empty list, so callers must check for at
    // least two parts.
    return row.value(QStringLiteral("range")).toString().split(QLatin1Char(','));
}

} // namespace

EditorPropertyHDR::EditorPropertyHDR(EditorArea *area)
    : EditorPropertyHdrFilter(area)
    , mHdrWorker(new FilterHDRWorker)
    , mAmountBox(hdrSlider(tr("amount"), 0, {20, 40, 50, 60, 80}, 100, this))
    , mRadiusBox(hdrSlider(tr("radius"), 1, {5, 30, 60, 80}, 100, this))
    , mVibranceBox(hdrSlider(tr("filter/hdr") + QStringLiteral(" (") + tr("filter/vibrance") + QLatin1Char(')'), 0,
                             {20, 40, 50, 60, 80}, 100, this))
    , mSkinTonesBox(new QCheckBox(tr("filteroption/protectskintones"), this))
    , mBrightnessBox(hdrSlider(tr("color/bright"), -100, {0}, 100, this))
{
    setWorker(mHdrWorker);
    QVBoxLayout *content = contentLayout();
    content->addWidget(mAmountBox);
    content->addWidget(mRadiusBox);
    content->addWidget(mVibranceBox);
    // Stays disabled until onSourceImagePrepared sets a vibrance other than 0.
    mSkinTonesBox->setEnabled(false);
    content->addWidget(mSkinTonesBox);

    // Outside testing mode the combo, container and layout stay null, and the methods that use
    // them check for that.
    if (CoSettings::isTesting()) {
        mTonemapCombo = new QComboBox(this);
        // Only the operators the engine has built are offered.
        const char *const *defines = FilterTonemappingEngine::getTonemapDefines();
        // The table holds pairs of label and id and ends at an empty label. An entry with an empty
        // id is offered without asking the engine, and choosing it clears the operator controls.
        for (int i = 0; defines[i][0]; i += 2) {
            const QString id = QString::fromLatin1(defines[i + 1]);
            if (id.isEmpty() || FilterTonemappingEngine::findOperator(id))
                mTonemapCombo->addItem(tr(defines[i]), id);
        }
        mTonemapCombo->setMaxVisibleItems(mTonemapCombo->count());
        WheelEventEater::instance()->addComboBox(mTonemapCombo);
        content->addWidget(mTonemapCombo);
        mTonemapContainer = new QWidget(this);
        mTonemapLayout = new QVBoxLayout(mTonemapContainer);
        mTonemapLayout->setContentsMargins(0, 0, 0, 0);
        content->addWidget(mTonemapContainer);
        addMoreButton(content);
        // Connected after the items are in: the first addItem moves the current index from -1 to
        // 0, which would call onTonemapChanged in the middle of construction.
        connect(mTonemapCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                &EditorPropertyHDR::onTonemapChanged);
    }
    content->addWidget(mBrightnessBox);
    // Hidden until "more" is checked, yet makeProperty sends its value either way.
    mBrightnessBox->setVisible(false);
    CoSliderBox::adjustGroupLayout({mAmountBox, mRadiusBox, mVibranceBox, mBrightnessBox});

    stateHolder()->addSliderBox(mAmountBox);
    stateHolder()->addSliderBox(mRadiusBox);
    stateHolder()->addSliderBox(mVibranceBox);
    stateHolder()->addSliderBox(mBrightnessBox);
    stateHolder()->addCheckBox(mSkinTonesBox);
    setPresetBoxes(mAmountBox, mRadiusBox);
    for (CoSliderBox *box : {mAmountBox, mRadiusBox, mVibranceBox, mBrightnessBox})
        connect(box, &CoSliderBox::valueChanged, this, &EditorPropertyHDR::onSliderBoxValueChanged);
    // The clicked signal comes from the user and not from setChecked, so setting the box from code
    // starts no run.
    connect(mSkinTonesBox, &QCheckBox::clicked, this, &EditorPropertyHDR::onSliderBoxValueChanged);

    addStandardButtons(WithSplitCompare | WithPresets);
    setMoreButtonChecked(false, -1);
    setHistogramEnabled(true);
    setMaskEnabled(true, 0);
}

EditorPropertyHDR::~EditorPropertyHDR() = default;

void EditorPropertyHDR::onSourceImagePrepared()
{
    // The operator's controls go before the children are collected: blocking and
    // unblocking must only ever see widgets that live through it.
    if (mTonemapCombo)
        _clearTonemapControls();
    // The list is taken once and used for both blocking and restoring. Each widget gets back its
    // former state, so one that was blocked before stays blocked.
    QList<QWidget *> blocked = findChildren<QWidget *>();
    QList<bool> was;
    for (QWidget *w : blocked)
        was << w->blockSignals(true);
    mAmountBox->setValue(50);
    mRadiusBox->setValue(100);
    mVibranceBox->setValue(50);
    mBrightnessBox->setValue(0);
    mSkinTonesBox->setChecked(true);
    mSkinTonesBox->setEnabled(true);
    // With signals blocked onTonemapChanged does not run, so the rows cleared above stay empty and
    // the first run carries no "tonemap" map.
    if (mTonemapCombo)
        mTonemapCombo->setCurrentIndex(0);
    // The commit count decides what a cancelled preview does, so the holder is reset before the
    // first run on the new image.
    stateHolder()->reset();
    mHdrWorker->reset(QVariant());
    for (int i = 0; i < blocked.size(); ++i)
        blocked.at(i)->blockSignals(was.at(i));
    // One run for all the defaults, instead of one for each control that changed.
    runOnSource();
}

void EditorPropertyHDR::onSliderBoxValueChanged()
{
    // Protecting skin tones matters while vibrance is applied, so the check box follows that
    // slider. Its checked state is kept and sent even while it is disabled.
    if (sender() == mVibranceBox)
        mSkinTonesBox->setEnabled(mVibranceBox->value() != 0);
    runOnSource();
}

// Deletes the widgets at once, not through the event loop, so that findChildren no longer finds
// them afterwards. It must therefore not be called from a signal of one of these controls.
void EditorPropertyHDR::_clearTonemapControls()
{
    for (const TonemapRow &r : qAsConst(mTonemapRows)) {
        if (r.widget) {
            mTonemapLayout->removeWidget(r.widget);
            delete r.widget;
        }
    }
    mTonemapRows.clear();
}

void EditorPropertyHDR::buildTonemapControls(const QList<QVariant> &rows)
{
    // Without testing mode there is no container to fill.
    if (!mTonemapLayout)
        return;
    _clearTonemapControls();
    // The panel's own sliders too, so that every spin box lines up.
    QList<CoSliderBox *> sliders{mAmountBox, mRadiusBox, mVibranceBox, mBrightnessBox};
    for (const QVariant &value : rows) {
        TonemapRow r;
        r.row = value.toMap();
        const QString type = r.row.value(QStringLiteral("type")).toString();
        const QString dispname = r.row.value(QStringLiteral("dispname")).toString();
        const QString def = r.row.value(QStringLiteral("def")).toString();
        if (type == QLatin1String("checkbox")) {
            // The display name from the table is itself the translation key; the temporary UTF-8
            // bytes live until the call ends.
            auto *box = new QCheckBox(tr(dispname.toUtf8().constData()), mTonemapContainer);
            box->setChecked(def == QLatin1String("true"));
            connect(box, &QCheckBox::clicked, this, &EditorPropertyHDR::onTonemapControlChanged);
            r.widget = box;
        } else if (type == QLatin1String("slider") || type == QLatin1String("sliderint")) {
            auto *box = new CoSliderBox(type == QLatin1String("slider") ? CoSliderBox::Decimal : CoSliderBox::Integer,
                                        mTonemapContainer);
            box->setSliderType(CoSlider::Bar);
            box->setPrefix(tr(dispname.toUtf8().constData()));
            const QStringList parts = hdrRangeParts(r.row);
            double minimum = 0, maximum = 100;
            QVector<double> stops;
            // The outer parts are the limits and those between them the stops: "0,0.5,1" gives 0
            // to 1 with a stop at 0.5, and "0,1" gives no stops. With fewer than two parts the
            // range stays 0 to 100.
            if (parts.size() >= 2) {
                minimum = parts.first().trimmed().toDouble();
                maximum = parts.last().trimmed().toDouble();
                for (int i = 1; i + 1 < parts.size(); ++i)
                    stops << parts.at(i).trimmed().toDouble();
            }
            if (stops.isEmpty())
                box->setRange(minimum, maximum);
            else
                box->setRange(minimum, stops, maximum);
            // The default is set before connecting, so building the rows does not start a run for
            // each slider.
            box->setValue(def.toDouble());
            box->setTracking(false);
            connect(box, &CoSliderBox::valueChanged, this, &EditorPropertyHDR::onTonemapControlChanged);
            r.widget = box;
            sliders << box;
        }
        if (r.widget)
            mTonemapLayout->addWidget(r.widget);
        // Rows without a widget are kept too, because makeTonemapParams passes on their defaults
        // and updateTonmapControls reads the state of "bool" rows.
        mTonemapRows << r;
    }
    // Waits until all rows exist, since a row may name one that comes after it.
    updateTonmapControls();
    CoSliderBox::adjustGroupLayout(sliders);
}

QWidget *EditorPropertyHDR::tonemapControl(const QString &name) const
{
    for (const TonemapRow &r : mTonemapRows) {
        if (r.row.value(QStringLiteral("name")).toString() == name)
            return r.widget;
    }
    return nullptr;
}

// Values keep the type their row asks for, so "float" and "double" stay apart in the map. Text
// that is not a number becomes 0, and a row of an unknown type adds nothing.
QVariantMap EditorPropertyHDR::makeTonemapParams() const
{
    QVariantMap params;
    for (const TonemapRow &r : mTonemapRows) {
        const QString name = r.row.value(QStringLiteral("name")).toString();
        const QString type = r.row.value(QStringLiteral("type")).toString();
        const QString def = r.row.value(QStringLiteral("def")).toString();
        if (type == QLatin1String("checkbox")) {
            const auto *box = qobject_cast<const QCheckBox *>(r.widget);
            params.insert(name, box ? box->isChecked() : false);
        } else if (type == QLatin1String("slider") || type == QLatin1String("sliderint")) {
            if (const auto *box = qobject_cast<const CoSliderBox *>(r.widget))
                params.insert(name, box->value());
        } else if (type == QLatin1String("bool")) {
            params.insert(name, def == QLatin1String("true"));
        } else if (type == QLatin1String("int")) {
            params.insert(name, def.toInt(nullptr, 10));
        } else if (type == QLatin1String("float")) {
            params.insert(name, def.toFloat());
        } else if (type == QLatin1String("double")) {
            params.insert(name, def.toDouble());
        }
    }
    return params;
}

// All conditions of a row must hold: "a,-b" enables its control while a is on and b is off. Names
// that match no row, or a row that is neither "checkbox" nor "bool", have no effect.
void EditorPropertyHDR::updateTonmapControls()
{
    for (const TonemapRow &r : qAsConst(mTonemapRows)) {
        if (!r.widget || !r.row.contains(QStringLiteral("related")))
            continue;
        const QStringList parts = r.row.value(QStringLiteral("related")).toString().split(QLatin1Char(','));
        bool enabled = true;
        for (const TonemapRow &s : qAsConst(mTonemapRows)) {
            const QString name = s.row.value(QStringLiteral("name")).toString();
            const QString type = s.row.value(QStringLiteral("type")).toString();
            for (const QString &part : parts) {
                if (part.isEmpty())
                    continue;
                const bool negated = part.startsWith(QLatin1Char('-'));
                if ((negated ? part.mid(1) : part.trimmed()) != name)
                    continue;
                bool on = false;
                // The cast relies on buildTonemapControls making a QCheckBox for each "checkbox"
                // row.
                if (type == QLatin1String("checkbox") && s.widget)
                    on = static_cast<QCheckBox *>(s.widget)->isChecked();
                else if (type == QLatin1String("bool"))
                    on = s.row.value(QStringLiteral("def")).toString() == QLatin1String("true");
                else
                    break;
                // A plain name disables the control when its row is off (false == false), a
                // negated one when its row is on (true == true).
                if (on == negated)
                    enabled = false;
                break;
            }
        }
        r.widget->setEnabled(enabled);
    }
}

void EditorPropertyHDR::onTonemapChanged()
{
    const QString id = mTonemapCombo ? mTonemapCombo->currentData().toString() : QString();
    // An empty id passes an empty list, which removes the previous operator's controls.
    buildTonemapControls(id.isEmpty() ? QList<QVariant>() : FilterTonemappingEngine::tonemapParams(id));
    runOnSource();
}

void EditorPropertyHDR::onTonemapControlChanged()
{
    updateTonmapControls();
    runOnSource();
}

ActionProperty EditorPropertyHDR::makeProperty(bool)
{
    ActionProperty property;
    property.setActionName(tr("filter/hdr"));
    // The CLAHE panel sends 0 here to the same worker class.
    property.set(QStringLiteral("type"), 1);
    property.set(QStringLiteral("amount"), mAmountBox->value());
    property.set(QStringLiteral("radius"), mRadiusBox->value());
    property.set(QStringLiteral("vibrance"), mVibranceBox->value());
    property.set(QStringLiteral("brightness"), mBrightnessBox->value());
    property.set(QStringLiteral("skintones"), mSkinTonesBox->isChecked());
    QVariantMap tonemap = makeTonemapParams();
    // Without rows, as outside testing mode, the map is left out. The operator id goes in last and
    // would replace a row named "type".
    if (!tonemap.isEmpty()) {
        tonemap.insert(QStringLiteral("type"), mTonemapCombo ? mTonemapCombo->currentData().toString() : QString());
        property.set(QStringLiteral("tonemap"), tonemap);
    }
    return property;
}

void EditorPropertyHDR::onControlsReverted()
{
    // Whether the box is enabled depends on vibrance, so it is worked out again from the value put
    // back.
    mSkinTonesBox->setEnabled(mVibranceBox->value() != 0);
}

void EditorPropertyHDR::onMoreButtonToggled(int, bool checked)
{
    mBrightnessBox->setVisible(checked);
}
