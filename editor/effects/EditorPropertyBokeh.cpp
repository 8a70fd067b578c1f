/*
 * Turns a shape list, five sliders and two check boxes into the parameters of one blur run. The
 * shape's signal goes through onShapeChanged, which drops repeats of mLastShape, while the check
 * boxes call onValueChanged directly; that method passes ordinary changes on to the base class.
 * During preparation the first change is turned into a shape signal instead, so that the opening
 * run takes the same way as a choice by hand. restoreDefaults must therefore leave mLastShape at
 * -1, or the opening run could be dropped as a repeat.
 */
#include "EditorPropertyBokeh.h"

#include "CoSettings.h"
#include "CoSliderBox.h"
#include "FilterBokehblurWorker.h"
#include "WidgetStateHolder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QIcon>
#include <QVBoxLayout>

namespace {

struct BokehShape
{
    const char *textKey;
    const char *id;
};

// The first entry is the default, since the constructor and restoreDefaults both select index 0.
// QT_TRANSLATE_NOOP just marks the keys; the constructor looks them up with tr().
const BokehShape kBokehShapes[] = {
    {QT_TRANSLATE_NOOP("EditorPropertyBokeh", "object/polygon5"), "pentagon"},
    {QT_TRANSLATE_NOOP("EditorPropertyBokeh", "object/polygon8"), "octagon"},
    {QT_TRANSLATE_NOOP("EditorPropertyBokeh", "object/circle"), "circle"},
    {QT_TRANSLATE_NOOP("EditorPropertyBokeh", "object/star"), "star"},
    {QT_TRANSLATE_NOOP("EditorPropertyBokeh", "object/heart"), "heart"},
};

} // namespace

EditorPropertyBokeh::EditorPropertyBokeh(EditorArea *area)
    : EditorEffectWidget(area, "filter/bokehblur", false, new FilterBokehblurWorker)
    , mShape(new QComboBox(this))
    , mScale(new QCheckBox(tr("scale"), this))
    , mView(new QCheckBox(tr("view"), this))
{
    WidgetStateHolder *holder = cancellablePreviews();
    for (const BokehShape &shape : kBokehShapes)
        mShape->addItem(QIcon(), tr(shape.textKey), QString::fromLatin1(shape.id));
    mShape->setCurrentIndex(0);
    contentLayout()->addWidget(mShape);
    holder->addComboBox(mShape);
    connect(mShape, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &EditorPropertyBokeh::onShapeChanged);

    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setObjectName(QStringLiteral("separator"));
    contentLayout()->addWidget(line);

    const bool testing = CoSettings::isTesting();
    mRadius = addSliderBox("radius", 1, 50, 15);
    mAngle = addSliderBox("angle", 0, 360, 0, 180);
    mHighlights = addSliderBox("highlights/highlights", 0, 100, 50, 50);
    mBloom = addSliderBox("bloom", 0, 100, 50, 50);
    mThreshold = addSliderBox("threshold", 0, 100, 100, 50);
    mAngle->setVisible(false);
    mThreshold->setVisible(false);
    mBloom->setVisible(testing);
    for (CoSliderBox *box : {mRadius, mAngle, mHighlights, mBloom, mThreshold})
        holder->addSliderBox(box);
    CoSliderBox::adjustGroupLayout({mRadius, mAngle, mHighlights, mBloom, mThreshold});

    mScale->setChecked(true);
    mScale->setVisible(false);
    mView->setVisible(testing);
    for (QCheckBox *box : {mScale, mView}) {
        contentLayout()->addWidget(box);
        holder->addCheckBox(box);
        connect(box, &QCheckBox::toggled, this, &EditorPropertyBokeh::onValueChanged);
    }
    finishControls(CompareSplitWide);
}

void EditorPropertyBokeh::restoreDefaults()
{
    if (FilterWorker *w = worker()) {
        w->resetPreset();
        w->setPresetImageSize(sourceImageSize());
    }
    {
        // With signals on, moving the shape from 3 back to 0 would enter onShapeChanged and ask
        // for a run from half-reset controls.
        const QSignalBlocker blockShape(mShape);
        const QSignalBlocker blockScale(mScale);
        const QSignalBlocker blockView(mView);
        mShape->setCurrentIndex(0);
        mScale->setChecked(true);
        mView->setChecked(false);
    }
    mLastShape = -1;
}

void EditorPropertyBokeh::onSourceImagePrepared()
{
    mPreparing = true;
    EditorEffectWidget::onSourceImagePrepared();
    // Clears the flag also when the base class made no call to onValueChanged, so that a later
    // change counts as an ordinary one.
    mPreparing = false;
}

void EditorPropertyBokeh::onValueChanged()
{
    if (mPreparing) {
        // The controls are back at their defaults: the shape box's own signal
        // starts the first run, which the last shape of -1 lets through.
        mPreparing = false;
        // The flag has to be down before this signal. It leads through onShapeChanged back into
        // onValueChanged; with the flag still up, that call would emit again, onShapeChanged would
        // see the shape it had just stored, and no run would start.
        Q_EMIT mShape->currentIndexChanged(mShape->currentIndex());
        return;
    }
    EditorEffectWidget::onValueChanged();
}

void EditorPropertyBokeh::onShapeChanged(int index)
{
    if (index == mLastShape)
        return;
    mLastShape = index;
    onValueChanged();
}

void EditorPropertyBokeh::fillProperty(ActionProperty &property, bool)
{
    property.set(QStringLiteral("bokehtype"), mShape->currentData().toString());
    // One slider value goes out twice: at 15, "radius" is the float 15.0 and "amount" the integer
    // 15.
    property.set(QStringLiteral("radius"), float(mRadius->value()));
    property.set(QStringLiteral("amount"), mRadius->value());
    property.set(QStringLiteral("viewmask"), mView->isChecked());
    property.set(QStringLiteral("bloom"), mBloom->value());
    property.set(QStringLiteral("bloomThreshold"), mThreshold->value());
    property.set(QStringLiteral("angle"), mAngle->value());
    property.set(QStringLiteral("dilate"), mHighlights->value());
    property.set(QStringLiteral("usescale"), mScale->isChecked());
}
