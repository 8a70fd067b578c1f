/*
 * Turns a stream of update requests into few background renderings and hands back their results.
 * requestUpdate() stores the latest input and starts the timer; onTimeout() packs input and
 * settings into an ActionProperty for the processor; onProcessFinished() reads the geometry back
 * from it and emits the image. The requested and rendered geometry are kept apart, and comparing
 * them shows whether a new rendering is needed. The busy flag links the last two steps and holds
 * back the next rendering.
 */
#include "EditorObjectFilterEngine.h"

#include "CoResource.h"
#include "FilterObjectFilterWorker.h"
#include "FilterProcessor.h"

namespace
{

struct FilterObjectKind {
    const char *id;
    const char *titleKey;
    const char *titleImage;
};

// The titles are only marked for translation here, because titleText() passes tr() a variable that
// the extraction tool can't read.
const FilterObjectKind kFilterObjectKinds[] = {
    { "mosaic", QT_TRANSLATE_NOOP("EditorObjectFilterEngine", "brush/mosaic"), "batch_thumbnail_mosaic" },
    { "jitter", QT_TRANSLATE_NOOP("EditorObjectFilterEngine", "filter/jitter"), "batch_thumbnail_jitter" },
    { "blur", QT_TRANSLATE_NOOP("EditorObjectFilterEngine", "filter/blur"), "batch_thumbnail_blur" },
    { "crystallize", QT_TRANSLATE_NOOP("EditorObjectFilterEngine", "filter/crystallize"),
        "batch_thumbnail_crystallize" },
    { "newsprint", QT_TRANSLATE_NOOP("EditorObjectFilterEngine", "filter/newsprint"), "batch_thumbnail_newsprint" },
};

// The comparison is exact and case-sensitive; an unknown or empty id gives null, which the callers
// handle.
const FilterObjectKind *filterObjectKind(const QString &id)
{
    for (const FilterObjectKind &kind : kFilterObjectKinds)
        if (id == QLatin1String(kind.id))
            return &kind;
    return nullptr;
}

} // namespace

EditorObjectFilterEngine::EditorObjectFilterEngine(QObject *parent)
    : EditorObjectFilterEngine(new FilterObjectFilterWorker, parent)
{
}

EditorObjectFilterEngine::EditorObjectFilterEngine(FilterWorker *worker, QObject *parent)
    : QObject(parent)
    , mTimer(this)
    , mProcessor(new FilterProcessor(this))
    , mWorker(worker)
{
    mTimer.setInterval(100);
    mTimer.setSingleShot(true);
    connect(&mTimer, &QTimer::timeout, this, &EditorObjectFilterEngine::onTimeout);
    connect(mProcessor, &FilterProcessor::processFinished, this, &EditorObjectFilterEngine::onProcessFinished);
}

EditorObjectFilterEngine::~EditorObjectFilterEngine()
{
    delete mProcessor;
    mProcessor = nullptr;
    delete mWorker;
}

void EditorObjectFilterEngine::setFilterType(const QString &type)
{
    if (type == mFilterType)
        return;
    mFilterType = type;
    Q_EMIT titleTextChanged();
    Q_EMIT titleImageChanged();
}

QString EditorObjectFilterEngine::itemName() const
{
    return tr("filter/title");
}

QString EditorObjectFilterEngine::titleText() const
{
    const FilterObjectKind *kind = filterObjectKind(mFilterType);
    return tr(kind ? kind->titleKey : "filter/title");
}

QImage EditorObjectFilterEngine::titleImage(const QSize &size) const
{
    const FilterObjectKind *kind = filterObjectKind(mFilterType);
    if (!kind)
        return QImage();
    QImage image(CoResource::themePath(QLatin1String(kind->titleImage) + QStringLiteral("_nor.png")));
    if (image.isNull())
        return image;
    image.setDevicePixelRatio(1);
    return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void EditorObjectFilterEngine::requestUpdate(
    QImage srcImage, QPointF pos, QRectF rect, int angle, bool srcImageChanged, bool force)
{
    // Stored even when the return below is taken, so a timer already running picks up the newest
    // values.
    mSourceImage = srcImage;
    mRequestedPos = pos;
    mRequestedRect = rect;
    mRequestedAngle = angle;
    // Strength, shape and type aren't compared here, so a change to one of them needs force to be
    // rendered.
    if (!srcImageChanged && !force && pos == mRenderedPos && rect == mRenderedRect && angle == mRenderedAngle)
        return;
    // Starting a running timer restarts it: requests arriving every 50 ms keep postponing the
    // rendering until 100 ms pass without one.
    mTimer.start();
}

void EditorObjectFilterEngine::onTimeout()
{
    // A rendering is still running, so look again in another interval. The stored request is kept
    // and may be replaced by a newer one meanwhile.
    if (mBusy) {
        mTimer.start();
        return;
    }
    mBusy = true;
    ActionProperty property;
    // Geometry travels with the job so that onProcessFinished() can tell what was rendered.
    property.set(QStringLiteral("pos"), mRequestedPos);
    property.set(QStringLiteral("rect"), mRequestedRect);
    property.set(QStringLiteral("angle"), mRequestedAngle);
    property.set(QStringLiteral("filter"), mFilterType);
    property.set(QStringLiteral("strength"), mStrength);
    property.set(QStringLiteral("shape"), mShape);
    mProcessor->processImage(mWorker, mSourceImage, property, 0, 0, 100);
}

void EditorObjectFilterEngine::onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult)
{
    mBusy = false;
    if (filterResult != 0) {
        // Failed or cancelled: the rendered geometry stays, so the next request
        // renders again, and the object keeps what it shows.
        Q_EMIT imageUpdated(mRendering);
        return;
    }
    // Taken from the job and not from the mRequested members, which may have moved on during the
    // rendering. Otherwise a later request for the newer geometry would be wrongly skipped.
    mRenderedPos = actionProperty.value(QStringLiteral("pos")).toPointF();
    mRenderedRect = actionProperty.value(QStringLiteral("rect")).toRectF();
    mRenderedAngle = actionProperty.value(QStringLiteral("angle")).toInt();
    mRendering = image;
    Q_EMIT imageUpdated(image);
}
