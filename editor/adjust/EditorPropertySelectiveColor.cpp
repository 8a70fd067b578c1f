#include "EditorPropertySelectiveColor.h"

#include "CoSliderBox.h"
#include "FilterSelectiveColorWorker.h"
#include "WheelEventEater.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {
namespace SelectiveColorPanel {

const char *const kClassTexts[EditorPropertySelectiveColor::kClasses] = {
    QT_TRANSLATE_NOOP("EditorPropertySelectiveColor", "color/reds"),
    QT_TRANSLATE_NOOP("EditorPropertySelectiveColor", "color/yellows"),
    QT_TRANSLATE_NOOP("EditorPropertySelectiveColor", "color/greens"),
    QT_TRANSLATE_NOOP("EditorPropertySelectiveColor", "color/cyans"),
    QT_TRANSLATE_NOOP("EditorPropertySelectiveColor", "color/blues"),
    QT_TRANSLATE_NOOP("EditorPropertySelectiveColor", "color/magentas"),
    QT_TRANSLATE_NOOP("EditorPropertySelectiveColor", "color/whites"),
    QT_TRANSLATE_NOOP("EditorPropertySelectiveColor", "color/neutrals"),
    QT_TRANSLATE_NOOP("EditorPropertySelectiveColor", "color/blacks"),
};

// The parameter keys and slider texts of the four inks, in slider order.
const char *const kInkKeys[4] = {"cyan", "magenta", "yellow", "black"};
const char *const kInkTexts[4] = {
    QT_TRANSLATE_NOOP("EditorPropertySelectiveColor", "color/cyan"),
    QT_TRANSLATE_NOOP("EditorPropertySelectiveColor", "color/magenta"),
    QT_TRANSLATE_NOOP("EditorPropertySelectiveColor", "color/yellow"),
    QT_TRANSLATE_NOOP("EditorPropertySelectiveColor", "color/black"),
};

QFrame *separator()
{
    auto *line = new QFrame;
    line->setObjectName(QStringLiteral("separator"));
    line->setFrameShape(QFrame::HLine);
    return line;
}

CoSliderBox *barRow(const QString &prefix)
{
    auto *box = new CoSliderBox(CoSliderBox::Integer);
    box->setSliderType(CoSlider::Bar);
    box->setPrefix(prefix);
    box->setTracking(false);
    return box;
}

QString inkKey(int ink, int index)
{
    return QLatin1String(kInkKeys[ink]) + QString::number(index);
}

} // namespace SelectiveColorPanel
} // namespace

EditorPropertySelectiveColor::EditorPropertySelectiveColor(EditorArea *area)
    : EditorAdjustWidget(area)
{
    setScaledSource(true);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    mClassBox = new QComboBox;
    for (const char *text : SelectiveColorPanel::kClassTexts)
        mClassBox->addItem(tr(text));
    WheelEventEater::instance()->addComboBox(mClassBox);
    row->addWidget(mClassBox);
    contentLayout()->addLayout(row);
    contentLayout()->addWidget(SelectiveColorPanel::separator());

    for (int ink = 0; ink < 4; ++ink) {
        CoSliderBox *box = SelectiveColorPanel::barRow(tr(SelectiveColorPanel::kInkTexts[ink]) + QStringLiteral(" (%)"));
        box->setRange(-100, 0, 100);
        contentLayout()->addWidget(box);
        mInkBoxes[ink] = box;
    }
    contentLayout()->addWidget(SelectiveColorPanel::separator());
    mAmountBox = SelectiveColorPanel::barRow(tr("amount"));
    mAmountBox->setRange(0, 100);
    contentLayout()->addWidget(mAmountBox);
    CoSliderBox::adjustGroupLayout({mInkBoxes[0], mInkBoxes[1], mInkBoxes[2], mInkBoxes[3], mAmountBox});

    auto *methods = new QHBoxLayout;
    methods->setContentsMargins(0, 0, 0, 0);
    mMethodGroup = new QButtonGroup(this);
    auto *relative = new QRadioButton(tr("filteroption/relative"));
    auto *absolute = new QRadioButton(tr("filteroption/absolute"));
    mMethodGroup->addButton(relative, 0);
    mMethodGroup->addButton(absolute, 1);
    relative->setChecked(true);
    methods->addWidget(relative);
    methods->addWidget(absolute);
    contentLayout()->addLayout(methods);

    for (CoSliderBox *box : {mInkBoxes[0], mInkBoxes[1], mInkBoxes[2], mInkBoxes[3], mAmountBox})
        connect(box, &CoSliderBox::valueChanged, this, &EditorPropertySelectiveColor::onSliderBoxValueChanged);
    connect(mClassBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &EditorPropertySelectiveColor::onChannelButtonClicked);
    connect(mMethodGroup, &QButtonGroup::idClicked, this, &EditorPropertySelectiveColor::onGroupButtonClicked);

    addStandardButtons(WithSplitCompare | WithReset);
    setWorker(new FilterSelectiveColorWorker);
    setHistogramEnabled(true);
    setMaskEnabled(true, 0);
}

int EditorPropertySelectiveColor::currentClass() const
{
    return qBound(0, mClassBox->currentIndex(), kClasses - 1);
}

void EditorPropertySelectiveColor::leave()
{
    resetParameters();
    resetHistogram();
    EditorAdjustWidget::leave();
}

void EditorPropertySelectiveColor::getProperty(const ActionProperty &property)
{
    if (property.value(QStringLiteral("channel")).toInt() != mClassBox->count())
        return;
    for (int i = 0; i < kClasses; ++i) {
        for (int ink = 0; ink < 4; ++ink)
            mValues[i][ink] = property.value(SelectiveColorPanel::inkKey(ink, i)).toInt();
    }
}

void EditorPropertySelectiveColor::updateSlider(int index)
{
    const int *values = mValues[qBound(0, index, kClasses - 1)];
    for (int ink = 0; ink < 4; ++ink) {
        const QSignalBlocker blocker(mInkBoxes[ink]);
        mInkBoxes[ink]->setValue(values[ink]);
    }
}

bool EditorPropertySelectiveColor::isModified() const
{
    for (int i = 0; i < kClasses; ++i) {
        for (int ink = 0; ink < 4; ++ink) {
            if (mValues[i][ink] != 0)
                return true;
        }
    }
    return false;
}

void EditorPropertySelectiveColor::resetParameters()
{
    for (auto &values : mValues)
        std::fill(values, values + 4, 0);
    updateSlider(currentClass());
}

void EditorPropertySelectiveColor::onSourceImagePrepared()
{
    {
        const QSignalBlocker blocker(mClassBox);
        mClassBox->setCurrentIndex(0);
    }
    {
        const QSignalBlocker blocker(mAmountBox);
        mAmountBox->setValue(100);
    }
    clear();
    if (isSubMode() && !subModeActionProperty().parameters().isEmpty()) {
        const ActionProperty property = subModeActionProperty();
        getProperty(property);
        {
            const QSignalBlocker blocker(mAmountBox);
            mAmountBox->setValue(property.value(QStringLiteral("opacity")).toInt());
        }
        QAbstractButton *method = mMethodGroup->button(property.value(QStringLiteral("relative")).toBool() ? 0 : 1);
        const QSignalBlocker blocker(method);
        method->setChecked(true);
        updateSlider(currentClass());
        updateState();
    }
    onSliderBoxValueChanged();
}

void EditorPropertySelectiveColor::onChannelButtonClicked(int index)
{
    updateSlider(index);
}

void EditorPropertySelectiveColor::onSliderBoxValueChanged()
{
    int *values = mValues[currentClass()];
    for (int ink = 0; ink < 4; ++ink)
        values[ink] = int(mInkBoxes[ink]->value());
    updateState();
    runOnSource();
}

void EditorPropertySelectiveColor::onGroupButtonClicked(int)
{
    runOnSource();
}

void EditorPropertySelectiveColor::onResetClicked()
{
    clear();
    updateState();
    runOnSource();
}

ActionProperty EditorPropertySelectiveColor::makeProperty(bool)
{
    ActionProperty property;
    property.setActionName(tr("filter/selectivecolor"));
    const int count = mClassBox->count();
    property.set(QStringLiteral("channel"), count);
    for (int i = 0; i < count && i < kClasses; ++i) {
        for (int ink = 0; ink < 4; ++ink)
            property.set(SelectiveColorPanel::inkKey(ink, i), mValues[i][ink]);
    }
    property.set(QStringLiteral("process"), 1);
    property.set(QStringLiteral("opacity"), mAmountBox->value());
    property.set(QStringLiteral("relative"), mMethodGroup->checkedId() == 0);
    return property;
}
