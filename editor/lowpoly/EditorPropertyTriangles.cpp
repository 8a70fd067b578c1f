/*
 * Turns the controls of a panel into filter runs and keeps the triangles of the last finished run
 * for reuse. Every change packs the settings and a private copy of those triangles into a property
 * and starts a run. When the run ends, its copy replaces the kept triangles on success and is
 * dropped otherwise, while the controls return to their last committed state. mRunCaches owns the
 * copies in between, because the property carries only a raw pointer.
 */
#include "EditorPropertyTriangles.h"

#include "FilterProcessor.h"
#include "FilterTrianglesWorker.h"
#include "FilterWorkerControllerHolder.h"
#include "WidgetStateHolder.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The entry holds an address valid only while mRunCaches owns the array, so it must not outlive
// the run.
const QString kTrianglesCacheKey = QStringLiteral("trixels");

} // namespace

EditorPropertyTriangles::EditorPropertyTriangles(EditorArea *area)
    : EditorPropertyWidget(area)
    , mStateHolder(new WidgetStateHolder(this))
    , mDetailGroup(new QButtonGroup(this))
{
    contentLayout()->addWidget(new QLabel(tr("filteroption/detail"), this));
    auto *detailLayout = new QVBoxLayout;
    detailLayout->setMargin(0);
    detailLayout->setSpacing(0);
    detailLayout->setContentsMargins(11, 0, 0, 0);
    const char *const detailKeys[] = {"filter/low", "filter/mid", "filter/high"};
    for (int id = 0; id < 3; ++id) {
        auto *button = new QRadioButton(tr(detailKeys[id]), this);
        button->setCheckable(true);
        button->setChecked(id == 0);
        detailLayout->addWidget(button);
        mStateHolder->addRadioButton(button);
        // The id is what makeProperty stores as "detail": 0 low, 1 mid, 2 high.
        mDetailGroup->addButton(button, id);
    }
    contentLayout()->addLayout(detailLayout);
    // idClicked, like clicked below, answers a click and not setChecked(), so setting the controls
    // from code starts no run.
    connect(mDetailGroup, &QButtonGroup::idClicked, this, &EditorPropertyTriangles::onValueChanged);

    mBordersCheck = new QCheckBox(tr("decoration/borders"), this);
    mUniformCheck = new QCheckBox(tr("filteroption/uniform"), this);
    for (QCheckBox *check : {mBordersCheck, mUniformCheck}) {
        check->setCheckable(true);
        mStateHolder->addCheckBox(check);
        contentLayout()->addWidget(check);
        connect(check, &QCheckBox::clicked, this, &EditorPropertyTriangles::onValueChanged);
    }

    addCompareButton(CompareSplitWide);
    addCancelButton();
    addApplyButton(QString());
    connect(cancelButton(), &QAbstractButton::clicked, this, &EditorPropertyTriangles::onButtonClicked);
    connect(applyButton(), &QAbstractButton::clicked, this, &EditorPropertyTriangles::onButtonClicked);

    // Has no parent, so the destructor has to delete it.
    mWorker = new FilterTrianglesWorker;
    setMaskEnabled(true, 0);
}

EditorPropertyTriangles::~EditorPropertyTriangles()
{
    // The run under way writes into its cache: it stops before the caches go.
    FilterWorkerControllerHolder::instance()->disconnectFilterProcessor(filterProcessor());
    // Comes after the disconnect because a run uses the worker as well.
    delete mWorker;
}

QAbstractButton *EditorPropertyTriangles::detailButton(int detail) const
{
    return mDetailGroup->button(detail);
}

void EditorPropertyTriangles::enter()
{
    EditorPropertyWidget::enter();
    prepareSourceImage(false, QSize(-1, -1));
}

// Drops the result and the triangles, which fit only the image just edited. mRunCaches is left
// alone, as a run may still be writing into its array.
void EditorPropertyTriangles::leave()
{
    mResultImage = QImage();
    mTrixels.clear();
    EditorPropertyWidget::leave();
}

// Puts the controls back to their defaults for the new image and starts the first run. The
// triangles are cleared before that run copies them, and the state holder is reset once the
// defaults are in place.
void EditorPropertyTriangles::onSourceImagePrepared()
{
    for (QObject *control : {static_cast<QObject *>(detailButton(0)), static_cast<QObject *>(mBordersCheck),
                             static_cast<QObject *>(mUniformCheck)})
        control->blockSignals(true);
    detailButton(0)->setChecked(true);
    mBordersCheck->setChecked(false);
    mUniformCheck->setChecked(false);
    for (QObject *control : {static_cast<QObject *>(detailButton(0)), static_cast<QObject *>(mBordersCheck),
                             static_cast<QObject *>(mUniformCheck)})
        control->blockSignals(false);
    mTrixels.clear();
    mStateHolder->reset();
    onValueChanged();
}

ActionProperty EditorPropertyTriangles::makeProperty(bool)
{
    ActionProperty property;
    property.setActionName(tr("filter/triangles"));
    property.set(QStringLiteral("detail"), mDetailGroup->checkedId());
    property.set(QStringLiteral("border"), mBordersCheck->isChecked());
    property.set(QStringLiteral("uniform"), mUniformCheck->isChecked());
    return property;
}

void EditorPropertyTriangles::onValueChanged()
{
    ActionProperty property = makeProperty(false);
    // Detail and uniform change the triangles themselves, so the kept ones are useless. Borders
    // only change the painting and can reuse them.
    if (sender() == mDetailGroup || sender() == mUniformCheck)
        mTrixels.clear();
    // The run repaints a copy of the finished triangles, or fills an empty cache.
    auto cache = std::make_unique<QVector<double>>(mTrixels);
    property[kTrianglesCacheKey] = QVariant::fromValue(static_cast<void *>(cache.get()));
    // std::move is only a cast, so get() still returns the address for the key; ownership passes
    // in the assignment itself.
    mRunCaches[cache.get()] = std::move(cache);
    runFilter(sourceImage(), property);
}

void EditorPropertyTriangles::onFilterStarted(const QImage &image, ActionProperty property, bool interactive)
{
    if (interactive)
        setWaitingCancelable(true);
    filterProcessor()->processImage(mWorker, image, property, interactive ? 1 : 0, 0, 100);
}

void EditorPropertyTriangles::onFilterFinished(const QImage &image, ActionProperty &property, int filterResult)
{
    std::unique_ptr<QVector<double>> cache;
    // Takes the run's array out of the map on every outcome, so none is left behind. An unknown or
    // missing pointer leaves cache empty.
    const auto at = mRunCaches.find(property.value(kTrianglesCacheKey).value<void *>());
    if (at != mRunCaches.end()) {
        cache = std::move(at->second);
        mRunCaches.erase(at);
    }
    // The array is freed or emptied by the end of this call, so the address must not stay in the
    // property.
    property.remove(kTrianglesCacheKey);

    if (filterResult == 1) {
        // With nothing committed yet there is no earlier state to show, so the panel closes.
        if (mStateHolder->commitCount() == 0)
            hidePropertyWidget();
        mStateHolder->revert();
        return;
    }
    // A run that failed (out of memory) leaves the preview and the controls as the
    // last finished one had them.
    if (image.isNull()) {
        mStateHolder->revert();
        return;
    }
    // Reached only by a successful run, so a half-filled array never replaces the kept triangles.
    if (cache)
        mTrixels = std::move(*cache);
    // Makes the current controls the state that a later revert() returns to, in step with the
    // image and triangles stored here.
    mStateHolder->commit();
    mResultImage = image;
    setPreviewImage(mResultImage);
}

void EditorPropertyTriangles::onButtonClicked()
{
    // Both buttons share this slot and are told apart by sender(), so a direct call would do
    // nothing.
    QObject *button = sender();
    if (button == cancelButton())
        hidePropertyWidget();
    else if (button == applyButton())
        finishPropertyWidget(mResultImage);
}
