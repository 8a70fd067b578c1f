/*
 * Fills a list with light-leak pictures and renders them over the photo through one film worker,
 * one job at a time. The controls and the base class's render hooks end in runFilter, which notes
 * in flag bits what is wanted and requests a task. runTask then starts a chain of thumbnail jobs
 * or a single preview job; onProcessFinished moves the chain on, and _finishRun ends the pass and
 * takes over what was asked for meanwhile. The list's items point into mLightLeaks, so its entries
 * must not move while the list shows them.
 */
#include "EditorFilmLightLeakWidget.h"

#include "BlendModeComboBox.h"
#include "CoImageListWidget.h"
#include "CoResource.h"
#include "CoSettings.h"
#include "CoSliderBox.h"
#include "EditorFilmLightLeakItemDelegate.h"
#include "EditorFilmPanel.h"
#include "EditorFilmTabRegistry.h"
#include "FilterFilmWorker.h"
#include "FilterProcessor.h"
#include "WheelEventEater.h"
#include "WidgetUtil.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>

#include <algorithm>

namespace {

constexpr int kLeakSelectionChanged = 1;
constexpr int kLeakThumbnails = 2;
constexpr int kLeakOpacityDefault = 90;
constexpr int kLeakScaleDefault = 100;
const QString kLeakThumbnailJob = QStringLiteral("Thumbnail");
const QString kLeakPreviewJob = QStringLiteral("Film");

// The constant exists for its initialiser, which hands the registry a factory for this tab during
// static initialisation.
[[maybe_unused]] const bool lightLeakTabRegistered = EditorFilmTabRegistry::add(
    {1, 0, false, {}, [](EditorFilmPanel *panel) { return new EditorFilmLightLeakWidget(panel); }});

} // namespace

EditorFilmLightLeakWidget::EditorFilmLightLeakWidget(EditorFilmPanel *panel, QWidget *parent)
    : EditorFilmListWidget(panel, parent)
    , mOpacitySlider(new CoSliderBox(CoSliderBox::Integer, this))
    , mScaleSlider(new CoSliderBox(CoSliderBox::Integer, this))
    , mCompositionModeBox(new CompositionModeComboBox(this))
    , mFilmWorker(new FilterFilmWorker)
{
    list()->setImageSize(QSize(100, 100));
    list()->setNameOverlap(true);
    list()->setItemDelegate(new EditorFilmLightLeakItemDelegate);

    QGridLayout *grid = parameterGrid();
    QHBoxLayout *commands = makeTransformRow();
    commands->insertStretch(0, 3);
    commands->addStretch(3);
    grid->addLayout(commands, 0, 0, 1, 2);

    mOpacitySlider->setRange(20, 100);
    mOpacitySlider->setValue(kLeakOpacityDefault);
    grid->addWidget(new QLabel(tr("amount"), this), 1, 0);
    grid->addWidget(mOpacitySlider, 1, 1);
    mScaleSlider->setRange(100, 200);
    mScaleSlider->setValue(kLeakScaleDefault);
    grid->addWidget(new QLabel(tr("scale"), this), 2, 0);
    grid->addWidget(mScaleSlider, 2, 1);
    grid->setColumnStretch(1, 1);

    // The blend mode is a developer's setting; users always get Screen.
    auto *modeLabel = new QLabel(tr("blendmode/blendmode"), this);
    mCompositionModeBox->setMode(QPainter::CompositionMode_Screen);
    mCompositionModeBox->setTracking(true);
    mCompositionModeBox->setMaxVisibleItems(mCompositionModeBox->count());
    WheelEventEater::instance()->addComboBox(mCompositionModeBox);
    grid->addWidget(modeLabel, 3, 0);
    grid->addWidget(mCompositionModeBox, 3, 1);
    const bool testing = CoSettings::isTesting();
    modeLabel->setVisible(testing);
    mCompositionModeBox->setVisible(testing);

    CoSliderBox::adjustGroupLayout({mOpacitySlider, mScaleSlider});

    // Connected after the starting values are set, so building the tab asks for no run.
    connect(mOpacitySlider, &CoSliderBox::valueChanged, this, &EditorFilmLightLeakWidget::onSliderChanged);
    connect(mScaleSlider, &CoSliderBox::valueChanged, this, &EditorFilmLightLeakWidget::onSliderChanged);
    connect(mCompositionModeBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &EditorFilmLightLeakWidget::onCompositionModeChanged);
}

EditorFilmLightLeakWidget::~EditorFilmLightLeakWidget()
{
    // A running job uses the worker.
    releaseProcessor();
    delete mFilmWorker;
}

QString EditorFilmLightLeakWidget::name() const
{
    return tr("filter/lightleaks") + QStringLiteral(" \u2474");
}

QList<EditorFilmLightLeakInfo> EditorFilmLightLeakWidget::lightLeaks() const
{
    // Element by element, so that the list itself is never shared.
    QList<EditorFilmLightLeakInfo> out;
    // Returning mLightLeaks itself would share its buffer. The next non-const access, such as
    // mLightLeaks[index], would then detach into a new buffer and leave the items' pointers at the
    // old entries, where new thumbnails never arrive.
    for (const EditorFilmLightLeakInfo &info : mLightLeaks)
        out.append(info);
    return out;
}

bool EditorFilmLightLeakWidget::canHandle(const ActionProperty &actionProperty) const
{
    // An action without a "mode" gives an invalid QVariant, which differs from the string, so it
    // is refused.
    return actionProperty.value(QStringLiteral("mode")) == QVariant(QStringLiteral("LightLeak"));
}

bool EditorFilmLightLeakWidget::isResetEnabled() const
{
    return true;
}

void EditorFilmLightLeakWidget::reset()
{
    // With the children silent, the setters do not each ask for a pass; the one runFilter at the
    // end covers them all.
    WidgetUtil::blockSignalsChildren(this, true);
    mOpacitySlider->setValue(kLeakOpacityDefault);
    mScaleSlider->setValue(kLeakScaleDefault);
    resetTransform();
    WidgetUtil::blockSignalsChildren(this, false);
    runFilter(true);
}

// ---- the list ----

void EditorFilmLightLeakWidget::loadLightLeaks(QList<EditorFilmLightLeakInfo> &lightLeaks, const QString &folder)
{
    const QFileInfoList files = CoResource::filesBelow(folder, {QStringLiteral("*.png")});
    for (const QFileInfo &file : files) {
        EditorFilmLightLeakInfo info;
        info.type = QStringLiteral("stretch");
        QString base = file.completeBaseName();
        // The part from the last "-" is a marker, and only "-f" changes the type. "leak-12-f.png"
        // becomes type "fill", name "leak-12" and title "leak12"; "leak-12.png" stays "stretch"
        // and is named "leak". Without a "-" the whole base name is kept.
        const int last = base.lastIndexOf(QLatin1Char('-'));
        if (last >= 0) {
            if (base.mid(last) == QLatin1String("-f"))
                info.type = QStringLiteral("fill");
            base = base.left(last);
        }
        info.name = base;
        const int first = base.indexOf(QLatin1Char('-'));
        // Only the first "-" is dropped from the title: "a-b-c" gives "ab-c".
        info.title = first >= 0 ? base.left(first) + base.mid(first + 1) : base;
        info.path = file.filePath();
        lightLeaks.append(info);
    }
}

void EditorFilmLightLeakWidget::loadData()
{
    mLightLeaks.clear();
    loadLightLeaks(mLightLeaks, CoResource::path(QStringLiteral(":/res/lightleaks/free")));
    loadLightLeaks(mLightLeaks, CoResource::path(QStringLiteral(":/res/lightleaks/pro")));
    // Being stable, the sort keeps entries of equal name in loading order, the free folder's
    // before the pro folder's. "none" is prepended afterwards, so it is at index 0 whatever the
    // names are.
    std::stable_sort(mLightLeaks.begin(), mLightLeaks.end(),
                     [](const EditorFilmLightLeakInfo &a, const EditorFilmLightLeakInfo &b) { return a.name < b.name; });
    EditorFilmLightLeakInfo none;
    none.title = tr("none");
    none.type = QStringLiteral("stretch");
    mLightLeaks.prepend(none);

    colorByGroup(mLightLeaks);
}

void EditorFilmLightLeakWidget::onDataLoaded()
{
    // Sorting and prepending move entries, so the items may take their pointers only from the
    // finished list.
    showEntries(mLightLeaks);
}

// ---- entering and the controls ----

void EditorFilmLightLeakWidget::restore(const ActionProperty &actionProperty)
{
    // Stored values are clamped to the slider's range, so 10 becomes 20, and so does a value that
    // is no number, as toInt gives 0. A missing key leaves the slider as it is.
    if (actionProperty.contains(QStringLiteral("opacity")))
        mOpacitySlider->setValue(qBound(20, actionProperty.value(QStringLiteral("opacity")).toInt(), 100));
    if (actionProperty.contains(QStringLiteral("scale")))
        mScaleSlider->setValue(qBound(100, actionProperty.value(QStringLiteral("scale")).toInt(), 200));
}

void EditorFilmLightLeakWidget::renderEntered()
{
    runFilter(true);
}

void EditorFilmLightLeakWidget::renderSelection()
{
    runFilter(false);
}

void EditorFilmLightLeakWidget::renderTransform()
{
    // Thumbnails are rendered without the transform, so a turn leaves them valid and the preview
    // is enough.
    runFilter(false);
}

void EditorFilmLightLeakWidget::onSliderChanged()
{
    // Amount and scale go into the thumbnails' properties too, so all of them are out of date
    // after a change.
    runFilter(true);
}

void EditorFilmLightLeakWidget::onCompositionModeChanged(int)
{
    runFilter(true);
}

// ---- rendering ----

void EditorFilmLightLeakWidget::_request(int flags)
{
    // During a pass the wishes are collected apart, because runTask has already acted on
    // mRequestFlags. When idle they add up until the task starts: a click (1) followed by a slider
    // move (2) gives 3.
    if (isTaskRunning()) {
        mPendingFlags |= flags;
    } else {
        mPendingFlags = 0;
        mRequestFlags |= flags;
    }
}

void EditorFilmLightLeakWidget::runFilter(bool thumbnails)
{
    _request(thumbnails ? kLeakThumbnails : kLeakSelectionChanged);
    requestTask();
}

ActionProperty EditorFilmLightLeakWidget::_makeProperty(const QString &action, int index, bool withTransform,
                                                        bool withImage)
{
    EditorFilmLightLeakInfo empty;
    // A reference, so that the picture read below is kept in the list's entry. An index out of
    // range works on the local empty entry instead: no title, no path and a null image.
    EditorFilmLightLeakInfo &info = index >= 0 && index < mLightLeaks.size() ? mLightLeaks[index] : empty;
    ActionProperty property(action, QVariantMap());
    property.startTime();
    property.setActionName(name() + QStringLiteral(" > ") + info.title);
    property.set(QStringLiteral("mode"), QStringLiteral("LightLeak"));
    property.set(QStringLiteral("title"), info.title);
    property.set(QStringLiteral("transform"), withTransform ? transform() : QTransform());
    if (withImage) {
        if (!info.imageLoaded) {
            info.imageLoaded = true;
            info.image = info.path.isEmpty() ? QImage() : FilterFilmWorker::readPicture(info.path);
        }
        property.set(QStringLiteral("image"), info.image);
    } else {
        // The action handed out by actionProperty names the file, whereas the jobs started here
        // carry the loaded picture.
        property.set(QStringLiteral("path"), info.path);
    }
    property.set(QStringLiteral("type"), info.type);
    property.set(QStringLiteral("opacity"), mOpacitySlider->value());
    property.set(QStringLiteral("scale"), mScaleSlider->value());
    property.set(QStringLiteral("compositionMode"), int(mCompositionModeBox->mode()));
    return property;
}

void EditorFilmLightLeakWidget::_runThumbnail(int index)
{
    // Set before the job starts, since onProcessFinished uses it to find the entry the result
    // belongs to.
    mThumbnailIndex = index;
    filterProcessor()->processImage(mFilmWorker, thumbnailImage(), _makeProperty(kLeakThumbnailJob, index, false, true),
                                    0, 0, 100);
}

void EditorFilmLightLeakWidget::_runPreview()
{
    mThumbnailIndex = -1;
    filterProcessor()->processImage(
        mFilmWorker, image(),
        _makeProperty(kLeakPreviewJob, previewIndex(), previewsTransform(), true), 0, 0, 100);
}

void EditorFilmLightLeakWidget::runTask()
{
    // The thumbnail bit wins when both are set; nothing is lost, because the thumbnail chain ends
    // with the preview.
    if (mRequestFlags & kLeakThumbnails)
        _runThumbnail(0);
    else
        _runPreview();
}

void EditorFilmLightLeakWidget::_finishRun()
{
    // The collected flags become the next request, and 0 means nothing is waiting. This must come
    // before taskFinished, so that the next run finds its flags.
    mRequestFlags = mPendingFlags;
    mPendingFlags = 0;
    // What arrived meanwhile runs when the task timer, re-armed by its request, fires.
    taskFinished();
}

void EditorFilmLightLeakWidget::onProcessFinished(QImage image, ActionProperty actionProperty, int)
{
    // The job's action name tells the two kinds apart. A preview ends the pass, also when it came
    // back null, in which case the old preview stays.
    if (actionProperty.action() != kLeakThumbnailJob) {
        if (!isClosing() && !image.isNull())
            setPreviewImage(image, actionProperty.value(QStringLiteral("title")).toString());
        _finishRun();
        return;
    }
    // Closing breaks the chain at the next result, but the task still has to be reported as
    // finished.
    if (isClosing()) {
        _finishRun();
        return;
    }
    if (mThumbnailIndex >= 0 && mThumbnailIndex < mLightLeaks.size()) {
        // The item's pointer leads to this same entry, so a repaint is enough to show the new
        // thumbnail. A null result is stored as well, and the delegate then draws nothing.
        mLightLeaks[mThumbnailIndex].thumbnail = image;
        list()->repaintIndex(mThumbnailIndex);
    }
    // With three entries the jobs run for 0, 1 and 2, then the preview. An empty list also gets
    // here after its one job for index 0 and goes straight to the preview.
    if (mThumbnailIndex + 1 < mLightLeaks.size())
        _runThumbnail(mThumbnailIndex + 1);
    else
        _runPreview();
}

ActionProperty EditorFilmLightLeakWidget::actionProperty()
{
    if (list()->selectedFilePath().isEmpty())
        return ActionProperty();
    return _makeProperty(kLeakPreviewJob, list()->selectedIndex(), true, false);
}
