/*
 * Fills a list of film curves and renders it through a chain of worker jobs, for a film tab and a
 * duotone tab that share one class. A request is first noted as flags; runTask then starts either
 * the preview or the first thumbnail, and onProcessFinished starts each following job until a
 * closing preview ends the run in _finishRun. Requests made during a run collect in mPendingFlags
 * and become the flags of the next one. The entries in mCurves supply the actions' values and also
 * store the thumbnails, which the delegate reads by pointer.
 */
#include "EditorFilmCurveWidget.h"

#include "CoImageListWidget.h"
#include "CoResource.h"
#include "CoSettings.h"
#include "CoSliderBox.h"
#include "EditorFilmCurveItemDelegate.h"
#include "EditorFilmPanel.h"
#include "EditorFilmTabRegistry.h"
#include "FilterFilmWorker.h"
#include "FilterProcessor.h"
#include "HistogramFrame.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>

#include <algorithm>
#include <cmath>

namespace {

// Separate bits, so that several requests can be joined with "|" into one run.
constexpr int kCurveSelectionChanged = 1;
constexpr int kCurveThumbnails = 2;
// The action ids by which onProcessFinished tells a thumbnail result from a preview result.
const QString kCurveThumbnailJob = QStringLiteral("Thumbnail");
const QString kCurvePreviewJob = QStringLiteral("Film");

// The built-in looks in list order; a null key titles the entry by its file name.
struct FilmBasicCurve
{
    const char *name;
    const char *titleKey;
};
const FilmBasicCurve kFilmBasicCurves[] = {
    {"@Cinema", "filter/filmcinema"},   {"crossprocess.acv", "filter/filmcrossprocess"},
    {"velvia.acv", "filter/filmvelvia"}, {"provia.acv", "filter/filmprovia"},
    {"portra.acv", "filter/filmportra"}, {"agfa.acv", "filter/filmagfa"},
    {"Kinsfolk.acv", nullptr},           {"Primavera.acv", nullptr},
};

[[maybe_unused]] const bool filmCurveTabsRegistered[] = {
    EditorFilmTabRegistry::add({0, 0, false, {},
                                [](EditorFilmPanel *panel) { return new EditorFilmCurveWidget(panel, false); }}),
    EditorFilmTabRegistry::add({0, 1, false, {},
                                [](EditorFilmPanel *panel) { return new EditorFilmCurveWidget(panel, true); }}),
};

} // namespace

EditorFilmCurveWidget::EditorFilmCurveWidget(EditorFilmPanel *panel, bool duotone, QWidget *parent)
    : EditorFilmListWidget(panel, parent)
    , mHistogramFrame(new HistogramFrame(this))
    , mStrengthSlider(new CoSliderBox(CoSliderBox::Integer, this))
    , mDuotone(duotone)
    , mFilmWorker(new FilterFilmWorker)
{
    list()->setImageSize(QSize(100, 100));
    list()->setNameOverlap(true);
    list()->setItemDelegate(new EditorFilmCurveItemDelegate);

    QGridLayout *grid = parameterGrid();
    mHistogramFrame->setMinimizeEnabled(false);
    mHistogramFrame->setChannelSelectorEnabled(true);
    mHistogramFrame->setVisible(CoSettings::isTesting());
    grid->addWidget(mHistogramFrame, 0, 0, Qt::AlignHCenter);

    mStrengthSlider->setPrefix(tr("amount"));
    mStrengthSlider->setRange(50, 100, 150);
    mStrengthSlider->setValue(100);
    grid->addWidget(mStrengthSlider, 1, 0);

    // Connected after the initial value is set, so that setting it cannot ask for a run.
    connect(mStrengthSlider, &CoSliderBox::valueChanged, this, &EditorFilmCurveWidget::onSliderChanged);
}

EditorFilmCurveWidget::~EditorFilmCurveWidget()
{
    // A running job writes the histograms and uses the worker.
    releaseProcessor();
    delete mFilmWorker;
}

QString EditorFilmCurveWidget::name() const
{
    return mDuotone ? tr("filter/duotone") : tr("filter/film");
}

// A shared list would detach when onProcessFinished next writes a thumbnail into mCurves, which
// would move the entries away from the addresses held by the list's items.
QList<EditorFilmCurveInfo> EditorFilmCurveWidget::curves() const
{
    // Element by element, so that the list itself is never shared.
    QList<EditorFilmCurveInfo> out;
    for (const EditorFilmCurveInfo &info : mCurves)
        out.append(info);
    return out;
}

bool EditorFilmCurveWidget::canHandle(const ActionProperty &actionProperty) const
{
    return actionProperty.value(QStringLiteral("mode")).toString()
           == (mDuotone ? QLatin1String("Duotone") : QLatin1String("Film"));
}

// ---- the lists ----

void EditorFilmCurveWidget::loadData()
{
    mCurves.clear();
    // "none" has to stay at index 0, because _makeProperty recognises it by that index.
    EditorFilmCurveInfo none;
    none.title = tr("none");
    mCurves.append(none);
    loadBasicCurves();
    for (const QString &folder : {QStringLiteral(":/res/curves/free"), QStringLiteral(":/res/curves/pro")}) {
        QList<EditorFilmCurveInfo> found;
        loadCurves(found, folder, false);
        // Each folder is sorted on its own, so the free curves stay ahead of the pro ones. The
        // order is case-sensitive ("Zeta" before "alpha") and brings names with the same "Group-"
        // prefix together for the colouring.
        std::sort(found.begin(), found.end(),
                  [](const EditorFilmCurveInfo &a, const EditorFilmCurveInfo &b) { return a.name < b.name; });
        for (const EditorFilmCurveInfo &info : qAsConst(found))
            mCurves.append(info);
    }
    colorByGroup(mCurves);
}

void EditorFilmCurveWidget::loadBasicCurves()
{
    const QString folder = CoResource::path(QStringLiteral(":/res/curves/basic")) + QLatin1Char('/');
    for (const FilmBasicCurve &curve : kFilmBasicCurves) {
        EditorFilmCurveInfo info;
        info.group = QStringLiteral("_main");
        info.name = QString::fromLatin1(curve.name);
        info.title = curve.titleKey ? tr(curve.titleKey) : QFileInfo(info.name).completeBaseName();
        // "@Cinema" is no file name, so it goes into the action as it is, without the folder.
        info.path = info.name == QLatin1String("@Cinema") ? info.name : folder + info.name;
        mCurves.append(info);
    }
}

void EditorFilmCurveWidget::loadCurves(QList<EditorFilmCurveInfo> &curves, const QString &folder, bool)
{
    const QFileInfoList files =
        CoResource::filesBelow(CoResource::path(folder), {QStringLiteral("*.acv")}, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &file : files) {
        const QString base = file.completeBaseName();
        // Only the first dash splits. "Retro-Sun" gives group "Retro" and title "Sun"; a
        // one-letter group stays in the title, so "B-12" gives group "B" and title "B12"; "Sepia"
        // is both group and title.
        const int dash = base.indexOf(QLatin1Char('-'));
        EditorFilmCurveInfo info;
        if (dash < 0) {
            info.group = base;
            info.title = base;
        } else if (dash == 1) {
            info.group = base.left(1);
            info.title = base.left(1) + base.mid(2);
        } else {
            info.group = base.left(dash);
            info.title = base.mid(dash + 1);
        }
        info.name = base;
        info.path = file.filePath();
        curves.append(info);
    }
}

void EditorFilmCurveWidget::onDataLoaded()
{
    showEntries(mCurves);
}

// ---- entering ----

void EditorFilmCurveWidget::restore(const ActionProperty &actionProperty)
{
    // An action without "strength" leaves the slider alone. Otherwise the percentage is truncated
    // and held in the slider's range: 1.257 gives 125 and 3 gives 150.
    if (actionProperty.contains(QStringLiteral("strength"))) {
        const double strength = actionProperty.value(QStringLiteral("strength")).toDouble();
        mStrengthSlider->setValue(qBound(50.0, std::trunc(qBound(-1e6, strength * 100, 1e6)), 150.0));
    }
}

void EditorFilmCurveWidget::renderEntered()
{
    runFilter(true);
}

void EditorFilmCurveWidget::renderSelection()
{
    runFilter(false);
}

void EditorFilmCurveWidget::renderTransform()
{
    runFilter(false);
}

void EditorFilmCurveWidget::onSliderChanged()
{
    runFilter(true);
}

void EditorFilmCurveWidget::compareImage(bool on)
{
    mHistogramFrame->setMode(on);
}

// ---- rendering ----

void EditorFilmCurveWidget::_request(int flags)
{
    // During a run the flags are only gathered: three slider moves set the same pending bit, not
    // three sets of thumbnails. When idle they join the flags that runTask will read.
    if (isTaskRunning()) {
        mPendingFlags |= flags;
    } else {
        mPendingFlags = 0;
        mRequestFlags |= flags;
    }
}

void EditorFilmCurveWidget::runFilter(bool thumbnails)
{
    // The flags have to be noted before the task is requested, since runTask chooses its work by
    // them.
    _request(thumbnails ? kCurveThumbnails : kCurveSelectionChanged);
    requestTask();
}

ActionProperty EditorFilmCurveWidget::_makeProperty(const QString &action, int index, bool withHistograms)
{
    // An index outside the list gives a default entry with an empty title and path.
    const EditorFilmCurveInfo info = mCurves.value(index);
    ActionProperty property(action, QVariantMap());
    property.startTime();
    property.setActionName(name() + QStringLiteral(" > ") + info.title);
    const bool duotone = mDuotone && index != 0;
    property.set(QStringLiteral("mode"), duotone ? QStringLiteral("Duotone") : QStringLiteral("Film"));
    property.set(QStringLiteral("title"), info.title);
    property.set(QStringLiteral("strength"), mStrengthSlider->value() / 100.0);
    property.set(QStringLiteral("path"), info.path);
    // The job writes its histograms to these addresses in the tab, so they are added for previews
    // only and stay out of the action that actionProperty returns. The original's is asked for
    // until one preview has succeeded.
    if (withHistograms) {
        property.set(QStringLiteral("histogram"), bandAddress(&mResultHistogram));
        if (!mOriginalHistogramShown)
            property.set(QStringLiteral("histogramOriginal"), bandAddress(&mOriginalHistogram));
    }
    return property;
}

void EditorFilmCurveWidget::runTask()
{
    // Thumbnails take precedence over a changed selection, because their chain ends with a preview
    // anyway.
    if (mRequestFlags & kCurveThumbnails) {
        mThumbnailIndex = 0;
        filterProcessor()->processImage(mFilmWorker, thumbnailImage(), _makeProperty(kCurveThumbnailJob, 0, false),
                                        0, 0, 100);
        return;
    }
    mThumbnailIndex = -1;
    filterProcessor()->processImage(mFilmWorker, image(), _makeProperty(kCurvePreviewJob, previewIndex(), true), 0,
                                    0, 100);
}

void EditorFilmCurveWidget::_finishRun()
{
    // The pending flags move over before taskFinished, so that a run following it finds them in
    // place.
    mRequestFlags = mPendingFlags;
    mPendingFlags = 0;
    taskFinished();
}

void EditorFilmCurveWidget::onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult)
{
    if (actionProperty.action() != kCurveThumbnailJob) {
        // A preview of a run that failed or was cancelled, or that arrives after
        // leave(), is not shown; its histograms are partial.
        if (!isClosing() && !image.isNull())
            setPreviewImage(image, actionProperty.value(QStringLiteral("title")).toString());
        if (filterResult == 0) {
            if (!mOriginalHistogramShown)
                mHistogramFrame->setHistogram(mOriginalHistogram, true);
            mHistogramFrame->setHistogram(mResultHistogram, false);
            mOriginalHistogramShown = true;
        }
        _finishRun();
        return;
    }
    // Closing breaks off the chain here: the remaining thumbnails and the final preview are not
    // started.
    if (isClosing()) {
        _finishRun();
        return;
    }
    // The result belongs to mThumbnailIndex, as one thumbnail job is started at a time. A null
    // image is stored too, and the delegate then draws nothing for that entry.
    if (mThumbnailIndex >= 0 && mThumbnailIndex < mCurves.size()) {
        mCurves[mThumbnailIndex].thumbnail = image;
        list()->repaintIndex(mThumbnailIndex);
    }
    ++mThumbnailIndex;
    if (mThumbnailIndex < mCurves.size()) {
        filterProcessor()->processImage(mFilmWorker, thumbnailImage(),
                                        _makeProperty(kCurveThumbnailJob, mThumbnailIndex, false), 0, 0, 100);
        return;
    }
    mThumbnailIndex = -1;
    // The preview index is read only now, so an entry chosen while the thumbnails were rendering
    // is the one shown. The call is qualified because the parameter "image" hides the method of
    // that name.
    filterProcessor()->processImage(mFilmWorker, EditorFilmWidget::image(),
                                    _makeProperty(kCurvePreviewJob, previewIndex(), true), 0, 0, 100);
}

ActionProperty EditorFilmCurveWidget::actionProperty()
{
    // Without a path there is no curve to apply, so the action stays empty.
    if (list()->selectedFilePath().isEmpty())
        return ActionProperty();
    return _makeProperty(kCurvePreviewJob, list()->selectedIndex(), false);
}
