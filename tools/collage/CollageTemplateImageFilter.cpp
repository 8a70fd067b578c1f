#include "CollageTemplateImageFilter.h"

#include "CollageTemplate.h"
#include "CollageTemplateRegion.h"
#include "FilterColorWorker.h"
#include "FilterProcessor.h"
#include "FilterWorkerRegistry.h"

#include <QAction>

namespace {

const char kRegionIndexKey[] = "_regionIndex";
const char kParametersKey[] = "_parameters";
const char kPrepareFilmKey[] = "_prepareFilm";
// Which apply a step belongs to, and the photo it started from.
const char kChainKey[] = "_chain";
const char kImageKeyKey[] = "_imageKey";

const char kColorAction[] = "Color";
const char kFilmAction[] = "Film";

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
    if (contrast >= 0)
        parameters.insert(QStringLiteral("contrast"), contrast);
    action->setData(QVariant::fromValue(ActionProperty(QLatin1String(kColorAction), parameters)));
    return action;
}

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
    auto amount = [&parameters](const char *key, int low, int high) {
        const QString name = QLatin1String(key);
        if (!parameters.contains(name))
            return 0;
        const int value = qBound(low, parameters.value(name).toInt(), high);
        parameters.insert(name, value);
        return value;
    };
    const int deepen = amount("Deepen", 0, 100);
    const int brighten = amount("Brighten", 0, 100);
    const int darken = amount("Darken", 0, 100);
    const int temperature = amount("Temperature", -100, 100);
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
                film.setAction(QLatin1String(kFilmAction));
                mFilmStep->setData(QVariant::fromValue(film));
                mSteps.append(mFilmStep);
            }
        }
    }

    mImageKey = holder->originalImage().cacheKey();
    mRunning = true;
    mRunningRegion = regionIndex;
    Q_EMIT filterStarted(regionIndex);
    process(regionIndex, holder->originalImage(), parameters, prepareFilm);
}

void CollageTemplateImageFilter::process(int regionIndex, const QImage &image, const QVariantMap &parameters,
                                         bool prepareFilm)
{
    if (mStepCounter >= mSteps.size()) {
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
                if (image.size() != before)
                    region->updateScale(*holder);
            }
        }
        Q_EMIT filterFinished(regionIndex);
        return;
    }
    ActionProperty step = mSteps.at(mStepCounter)->data().value<ActionProperty>();
    ++mStepCounter;
    step.set(QLatin1String(kRegionIndexKey), regionIndex);
    step.set(QLatin1String(kParametersKey), parameters);
    step.set(QLatin1String(kPrepareFilmKey), prepareFilm);
    step.set(QLatin1String(kChainKey), mChain);
    step.set(QLatin1String(kImageKeyKey), mImageKey);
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
    const int done = std::max(0, mStepCounter - 1);
    Q_EMIT filterProgressChanged(qBound(0, (done * 100 + progress) / n, 100));
}

void CollageTemplateImageFilter::onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult)
{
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
