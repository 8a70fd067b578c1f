/*
 * Offers the freckle worker as brush type 18, with a page for its settings. Changes on the page
 * emit parameterChanged; parameters() gathers the current values into a map, and processImage
 * reads its settings from the map it is given rather than from the widgets. The detail level lives
 * in the brush and outlasts the page, while the two check boxes hold their own state and lose it
 * with the page.
 */
#include "EditorBrushFreckleRemoval.h"

#include "CoSettings.h"
#include "EditorBrushFactory.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
const QString kFreckleBrushWorker = QStringLiteral("FilterFreckleRemovalWorker");
} // namespace

// The test runs each time a factory is built, not at registration, so testing mode and the
// worker's entry need to be settled only by then.
LV_EDITOR_BRUSH(EditorBrushFreckleRemoval, 18,
                [] { return CoSettings::isTesting() && EditorWorkerBrush::workerAvailable(kFreckleBrushWorker); });

EditorBrushFreckleRemoval::EditorBrushFreckleRemoval() : EditorWorkerBrush(kFreckleBrushWorker)
{
    setFlags(0xff, false);
    setFlags(HasUndo | ApplyEachStroke | CancelableFilter, true);
    restoreConfig();
}

QString EditorBrushFreckleRemoval::name() const
{
    return tr("brush/removefreckles");
}

QWidget *EditorBrushFreckleRemoval::createControlWidget(QWidget *parent)
{
    auto *widget = new QWidget(parent);
    auto *layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(tr("filteroption/detail"), widget));
    auto *details = new QVBoxLayout;
    details->setContentsMargins(11, 0, 0, 0);
    details->setSpacing(0);
    auto *group = new QButtonGroup(widget);
    const char *const captions[] = {"filter/low", "filter/mid", "filter/high"};
    // The button id is the detail value itself, 0 to 2; the initial mDetail of 1 checks the middle
    // button.
    for (int id = 0; id < 3; ++id) {
        auto *button = new QRadioButton(tr(captions[id]), widget);
        button->setChecked(id == mDetail);
        group->addButton(button, id);
        details->addWidget(button);
    }
    layout->addLayout(details);
    connect(group, &QButtonGroup::idClicked, this, &EditorBrushFreckleRemoval::onButtonClicked);
    mThresholdBox = new QCheckBox(tr("threshold"), widget);
    layout->addWidget(mThresholdBox);
    connect(mThresholdBox, &QCheckBox::clicked, this, &EditorBrush::parameterChanged);
    mErodeBox = new QCheckBox(tr("filter/erode"), widget);
    // Must agree with the fallback in parameters(), or merely opening the page would change the
    // result.
    mErodeBox->setChecked(true);
    layout->addWidget(mErodeBox);
    connect(mErodeBox, &QCheckBox::clicked, this, &EditorBrush::parameterChanged);
    return widget;
}

void EditorBrushFreckleRemoval::onButtonClicked(int id)
{
    // Clicking the button already chosen also reports its id; returning here avoids a needless
    // parameterChanged.
    if (id == mDetail)
        return;
    mDetail = id;
    emit parameterChanged();
}

QVariantMap EditorBrushFreckleRemoval::parameters() const
{
    QVariantMap map = EditorBrush::parameters();
    map.insert(QStringLiteral("detail"), mDetail);
    // The boxes are guarded pointers that turn null when the page is deleted. Without a page the
    // threshold view is off and erode is on.
    map.insert(QStringLiteral("viewThreshold"), mThresholdBox ? mThresholdBox->isChecked() : false);
    map.insert(QStringLiteral("erode"), mErodeBox ? mErodeBox->isChecked() : true);
    map.insert(QStringLiteral("brushRadius"), mRadius);
    return map;
}

QImage EditorBrushFreckleRemoval::processImage(const QImage &source, const QRect &rect, const QVariantMap &parameters,
                                               int progressStart, int progressEnd)
{
    // The mask travels as a bare pointer, so the image must stay alive and in place until
    // runWorker returns.
    const QVariantMap work{
        {QStringLiteral("detail"), parameters.value(QStringLiteral("detail")).toInt()},
        {QStringLiteral("maskImage"), QVariant::fromValue(static_cast<void *>(maskImage()))},
        {QStringLiteral("srcRect"), rect},
        {QStringLiteral("viewThreshold"), parameters.value(QStringLiteral("viewThreshold")).toBool()},
        {QStringLiteral("erode"), parameters.value(QStringLiteral("erode")).toBool()},
        {QStringLiteral("brushRadius"), parameters.value(QStringLiteral("brushRadius")).toInt()},
    };
    const QImage cleaned = runWorker(source, work, progressStart, progressEnd);
    if (cleaned.isNull())
        return QImage();
    // The worker's image is in source coordinates, so the block is cut out at rect: for a rect at
    // (512, 0) sized 256 x 256, the returned image is 256 x 256 and starts at its own (0, 0).
    return cleaned.copy(rect).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}
