/*
 * Turns a region's filter parameters into a list of actions, each carrying an ActionProperty, and
 * runs them one after the other. apply() builds the list and starts it; process() submits the next
 * step or, once the list is used up, delivers the result; onProcessFinished() takes a step's
 * result and calls process() again. The region index, parameters, mode and chain number travel
 * inside the step's properties and come back with its result. savedParameters() and
 * restoredParameters() translate the same parameters to and from plain values.
 */
#include "CollageTemplateImageFilter.h"

#include "CollageTemplate.h"
#include "CollageTemplateRegion.h"
#include "FilterColorWorker.h"
#include "FilterProcessor.h"
#include "FilterWorkerRegistry.h"

#include <QAction>

#include <iterator>

namespace {

const char kRegionIndexKey[] = "_regionIndex";
const char kParametersKey[] = "_parameters";
const char kPrepareFilmKey[] = "_prepareFilm";
// Which apply a step belongs to, and the photo it started from.
const char kChainKey[] = "_chain";
const char kImageKeyKey[] = "_imageKey";

const char kColorAction[] = "Color";
const char kFilmAction[] = "Film";

// The adjustment amounts of a region with their ranges.
struct RegionAmount
{
    const char *key;
    int low;
    int high;
};
// apply() reads these amounts by position (0 Deepen, 1 Brighten, 2 Darken, 3 Temperature), so the
// order here must match the reads there.
constexpr RegionAmount kRegionAmounts[] = {{"Deepen", 0, 100}, {"Brighten", 0, 100}, {"Darken", 0, 100},
                                     {"Temperature", -100, 100}};
const char *const kRegionFilms[] = {"Film", "FilmAccepted"};

// Bit 0: the request can be cancelled by a newer chain.
constexpr int kCancellable = 1;

} // namespace

CollageTemplateImageFilter::CollageTemplateImageFilter(QObject *parent)
    : QObject(parent)
    , mProcessor(new FilterProcessor(this))
    , mColorWorker(new FilterColorWorker)
    , mFilmWorker(FilterWorkerRegistry::create(QStringLiteral("FilterFilmWorker")))
{
    mColorActions << _colorAction(QStringLiteral("filter/grayscale"), QStringLiteral("GrayScale"))
                  << _colorAction(QStringLiteral("filter/sepia"), QStringLiteral("Sepia"))
                  << _colorAction(QStringLiteral("filter/bandicoot"), QStringLiteral("Bandicoot"))
                  << _colorAction(QStringLiteral("filter/bw"), QStringLiteral("BlackAndWhite"), 80)
                  << _colorAction(QStringLiteral("filter/negative"), QStringLiteral("Negative"));
    // These two actions are reused by every chain: apply() overwrites their data before appending
    // them, whereas the presets above keep the data they were created with.
    mAdjustStep = new QAction(this);
    mFilmStep = new QAction(this);
    connect(mProcessor, &FilterProcessor::progressChanged, this, &CollageTemplateImageFilter::onProgressChanged);
    connect(mProcessor, &FilterProcessor::processFinished, this, &CollageTemplateImageFilter::onProcessFinished);
}

CollageTemplateImageFilter::~CollageTemplateImageFilter()
{
    // The processor waits for its running request, which still uses the workers.
    delete mProcessor;
    delete mColorWorker;
    delete mFilmWorker;
}

QAction *CollageTemplateImageFilter::_colorAction(const QString &key, const QString &mode, int contrast)
{
    QString text = tr(key.toUtf8().constData());
    text.replace(QLatin1String("&&"), QLatin1String("&"));
    auto *action = new QAction(text, this);
    QVariantMap parameters;
    parameters.insert(QStringLiteral("mode"), mode);
    // The default of -1 leaves the entry out, so only the preset created with 80 carries a
    // contrast.
    if (contrast >= 0)
        parameters.insert(QStringLiteral("contrast"), contrast);
    action->setData(QVariant::fromValue(ActionProperty(QLatin1String(kColorAction), parameters)));
    return action;
}

QVariantMap CollageTemplateImageFilter::savedParameters(const QVariantMap &parameters) const
{
    QVariantMap saved;
    auto *color = qobject_cast<QAction *>(parameters.value(QLatin1String(kColorAction)).value<QObject *>());
    // The parameters hold the preset as an object pointer, which means nothing outside this
    // process, so its mode string is saved instead. Membership in mColorActions keeps foreign
    // actions out.
    if (color && mColorActions.contains(color))
        saved.insert(QLatin1String(kColorAction),
                     color->data().value<ActionProperty>().value(QStringLiteral("mode")).toString());
    for (const RegionAmount &amount : kRegionAmounts) {
        const int value = parameters.value(QLatin1String(amount.key)).toInt();
        // A missing amount reads back as 0, so neutral values need no entry.
        if (value != 0)
            saved.insert(QLatin1String(amount.key), value);
    }
    for (const char *key : kRegionFilms) {
        const QVariant value = parameters.value(QLatin1String(key));
        if (!value.canConvert<ActionProperty>())
            continue;
        const ActionProperty film = value.value<ActionProperty>();
        // A film without parameters counts as no film, by the same test that apply() uses.
        if (film.parameters().isEmpty())
            continue;
        saved.insert(QLatin1String(key), QVariantMap{{QStringLiteral("action"), film.action()},
                                                     {QStringLiteral("actionName"), film.actionName()},
                                                     {QStringLiteral("parameters"), film.parameters()}});
    }
    return saved;
}

QVariantMap CollageTemplateImageFilter::restoredParameters(const QVariantMap &saved) const
{
    QVariantMap parameters;
    QObject *color = nullptr;
    const QString mode = saved.value(QLatin1String(kColorAction)).toString();
    for (QAction *action : mColorActions) {
        if (!mode.isEmpty() && action->data().value<ActionProperty>().value(QStringLiteral("mode")).toString() == mode)
            color = action;
    }
    // The key is written even when no mode matched; the null pointer then makes apply() add no
    // colour step.
    parameters.insert(QLatin1String(kColorAction), QVariant::fromValue(color));
    // A missing amount converts to 0, which lies inside each of the ranges, so it comes back
    // neutral. A saved Deepen of 250 comes back as 100.
    for (const RegionAmount &amount : kRegionAmounts)
        parameters.insert(QLatin1String(amount.key),
                          qBound(amount.low, saved.value(QLatin1String(amount.key)).toInt(), amount.high));
    for (const char *key : kRegionFilms) {
        const QVariant value = saved.value(QLatin1String(key));
        ActionProperty film;
        if (value.type() == QVariant::Map) {
            const QVariantMap map = value.toMap();
            if (map.value(QStringLiteral("parameters")).type() == QVariant::Map)
                film = ActionProperty(map.value(QStringLiteral("action")).toString(),
                                      map.value(QStringLiteral("actionName")).toString(),
                                      map.value(QStringLiteral("parameters")).toMap());
        }
        parameters.insert(QLatin1String(key), QVariant::fromValue(film));
    }
    return parameters;
}

// Two slopes meet at 6500, because the range below neutral is narrower than the one above: 100
// gives 15000, -50 gives 4750 and -100 gives 3000.
int CollageTemplateImageFilter::temperatureKelvin(int temperature)
{
    return temperature >= 0 ? 6500 + 85 * temperature : 6500 + 35 * temperature;
}

void CollageTemplateImageFilter::apply(int regionIndex, bool prepareFilm)
{
    CollageTemplateRegion *region = mTemplate ? mTemplate->regionAt(regionIndex) : nullptr;
    if (!region)
        return;
    if (mRunning) {
        // The abandoned chain ends here, so that every start has its finish.
        mProcessor->cancel();
        mRunning = false;
        Q_EMIT filterFinished(mRunningRegion);
    }
    // The new number lets onProcessFinished() recognise a result of the cancelled chain that still
    // arrives.
    ++mChain;
    mStepCounter = 0;
    mSteps.clear();
    const CollageTemplateImageHolder *holder = region->imageHolder();
    QVariantMap parameters = holder->parameters();

    // Only one of the offered presets counts as a colour step.
    auto *color = qobject_cast<QAction *>(parameters.value(QStringLiteral("Color")).value<QObject *>());
    if (color && mColorActions.contains(color))
        mSteps.append(color);

    // Values from outside (a project, another version) are kept in their ranges.
    int amounts[std::size(kRegionAmounts)] = {};
    for (size_t i = 0; i < std::size(kRegionAmounts); ++i) {
        const QString name = QLatin1String(kRegionAmounts[i].key);
        if (!parameters.contains(name))
            continue;
        // The bounded value also goes back into the map, because process() stores that map in the
        // holder at the end of the chain. Absent keys stay absent.
        amounts[i] = qBound(kRegionAmounts[i].low, parameters.value(name).toInt(), kRegionAmounts[i].high);
        parameters.insert(name, amounts[i]);
    }
    const int deepen = amounts[0];
    const int brighten = amounts[1];
    const int darken = amounts[2];
    const int temperature = amounts[3];
    // All four amounts share one step, left out when they are all neutral. Deepen 30 alone gives
    // overlay 30, screen 0, multiply 0 and temperature 6500.
    if (deepen || brighten || darken || temperature) {
        QVariantMap step;
        step.insert(QStringLiteral("mode"), QLatin1String(kColorAction));
        step.insert(QStringLiteral("overlay"), deepen);
        step.insert(QStringLiteral("screen"), brighten);
        step.insert(QStringLiteral("multiply"), darken);
        step.insert(QStringLiteral("temperature"), temperatureKelvin(temperature));
        mAdjustStep->setData(QVariant::fromValue(ActionProperty(QLatin1String(kColorAction), step)));
        mSteps.append(mAdjustStep);
    }

    if (!prepareFilm && mFilmWorker) {
        const QVariant value = parameters.value(QStringLiteral("Film"));
        if (value.canConvert<ActionProperty>()) {
            ActionProperty film = value.value<ActionProperty>();
            if (!film.parameters().isEmpty()) {
                // The action name selects the worker in process(). film is a copy, so the entry in
                // parameters keeps its own action.
                film.setAction(QLatin1String(kFilmAction));
                mFilmStep->setData(QVariant::fromValue(film));
                mSteps.append(mFilmStep);
            }
        }
    }

    mImageKey = holder->originalImage().cacheKey();
    // The state must be complete before the signal and the call below: a chain without steps ends
    // inside process(), so filterFinished is sent before apply() returns.
    mRunning = true;
    mRunningRegion = regionIndex;
    Q_EMIT filterStarted(regionIndex);
    // Each chain starts from the photo as loaded, not from the shown one, so repeated applies do
    // not pile filters on top of each other.
    process(regionIndex, holder->originalImage(), parameters, prepareFilm);
}

void CollageTemplateImageFilter::process(int regionIndex, const QImage &image, const QVariantMap &parameters,
                                         bool prepareFilm)
{
    // With an empty list this is reached on the first call; image is then the photo as loaded, and
    // storing it removes earlier filters from the region.
    if (mStepCounter >= mSteps.size()) {
        // Cleared before the signals, so that a listener calling apply() from one of them finds no
        // running chain to cancel.
        mRunning = false;
        mStepInput = QImage();
        if (prepareFilm) {
            Q_EMIT filmImagePrepared(image);
        } else if (CollageTemplateRegion *region = mTemplate ? mTemplate->regionAt(regionIndex) : nullptr) {
            // After another layout, a swap or a new photo the region may show a
            // different photo; a result computed from the old one is dropped.
            CollageTemplateImageHolder *holder = region->imageHolder();
            if (holder->hasImage() && holder->originalImage().cacheKey() == mImageKey) {
                const QSize before = holder->image().size();
                holder->setParameters(parameters);
                holder->setImage(image);
                // setImage() resets the placement when the size differs, so the region has to work
                // out its scale again; an equal size leaves the placement alone.
                if (image.size() != before)
                    region->updateScale(*holder);
            }
        }
        Q_EMIT filterFinished(regionIndex);
        return;
    }
    ActionProperty step = mSteps.at(mStepCounter)->data().value<ActionProperty>();
    // From here on the counter includes the running step, which is why onProgressChanged()
    // subtracts one.
    ++mStepCounter;
    // step is a copy of the action's data, so these entries do not pile up in actions that later
    // chains use again.
    step.set(QLatin1String(kRegionIndexKey), regionIndex);
    step.set(QLatin1String(kParametersKey), parameters);
    step.set(QLatin1String(kPrepareFilmKey), prepareFilm);
    step.set(QLatin1String(kChainKey), mChain);
    step.set(QLatin1String(kImageKeyKey), mImageKey);
    // Every action other than Color goes to the film worker; apply() appends a film step only when
    // that worker exists.
    FilterWorker *worker = step.action() == QLatin1String(kColorAction) ? mColorWorker : mFilmWorker;
    mStepInput = image;
    mProcessor->processImage(worker, image, step, kCancellable, 0, 100);
}

void CollageTemplateImageFilter::onProgressChanged(int progress)
{
    const int n = mSteps.size();
    if (n <= 0) {
        Q_EMIT filterProgressChanged(progress);
        return;
    }
    // The finished steps count as 100 each. With three steps and the second at 50, done is 1 and
    // (100 + 50) / 3 reports 50.
    const int done = std::max(0, mStepCounter - 1);
    Q_EMIT filterProgressChanged(qBound(0, (done * 100 + progress) / n, 100));
}

void CollageTemplateImageFilter::onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult)
{
    // Both tests are needed: the number rejects results of an earlier chain, and mRunning rejects
    // one that arrives after its own chain has ended.
    if (!mRunning || actionProperty.value(QLatin1String(kChainKey)).toInt() != mChain)
        return;
    const int regionIndex = actionProperty.value(QLatin1String(kRegionIndexKey)).toInt();
    const QVariantMap parameters = actionProperty.value(QLatin1String(kParametersKey)).toMap();
    const bool prepareFilm = actionProperty.value(QLatin1String(kPrepareFilmKey)).toBool();
    // A step that failed gives no image; the chain goes on from that step's input
    // rather than leaving the region without a photo.
    if (filterResult != 0 || image.isNull())
        image = mStepInput;
    process(regionIndex, image, parameters, prepareFilm);
}
