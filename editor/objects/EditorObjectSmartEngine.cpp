/*
 * Keeps a smart object's parameter map and turns it into pictures. load reads a description and
 * lays the caller's values over its defaults, while setParameters replaces the map as it stands.
 * setParameters and requestUpdate start the same timer, whose timeout hands the current rectangle
 * and map to the processor; the finished picture is kept and sent on. A flag lets one render run
 * at a time, and the rectangle of the last good render decides whether an unforced request starts
 * a new one.
 */
#include "EditorObjectSmartEngine.h"

#include "FilterObjectSmartWorker.h"
#include "FilterProcessor.h"
#include "LensflareEngine.h"
#include "SmartObjectContent.h"

#include <QColor>
#include <QFile>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace
{

// Qt's qFuzzyCompare, but true for two zeros.
bool smartNearlyEqual(double a, double b)
{
    // The tolerance is relative to the smaller magnitude, so zero matches only zero: for 0 and
    // 1e-20 the left side is 1e-8 and the right side 0.
    return std::abs(a - b) * 1000000000000.0 <= std::min(std::abs(a), std::abs(b));
}

bool sameSmartRect(const QRectF &a, const QRectF &b)
{
    return smartNearlyEqual(a.x(), b.x()) && smartNearlyEqual(a.y(), b.y())
        && smartNearlyEqual(a.width(), b.width()) && smartNearlyEqual(a.height(), b.height());
}

int smartChannel(const QString &text)
{
    // Text that is no number counts as 0, because toInt returns 0 on failure; " 300" becomes 255.
    return std::clamp(text.trimmed().toInt(), 0, 255);
}

const QString kSmartName = QStringLiteral("name");
const QString kSmartPath = QStringLiteral("path");

} // namespace

EditorObjectSmartEngine::EditorObjectSmartEngine(QObject *parent)
    : EditorObjectSmartEngine(new FilterObjectSmartWorker, parent)
{
}

EditorObjectSmartEngine::EditorObjectSmartEngine(FilterWorker *worker, QObject *parent)
    : QObject(parent)
    , mTimer(this)
    , mProcessor(new FilterProcessor(this))
    , mWorker(worker)
{
    // Each start() restarts the interval, so requests that follow each other in less than 100 ms
    // end in one render, 100 ms after the last.
    mTimer.setInterval(100);
    mTimer.setSingleShot(true);
    connect(&mTimer, &QTimer::timeout, this, &EditorObjectSmartEngine::onTimeout);
    connect(mProcessor, &FilterProcessor::processFinished, this, &EditorObjectSmartEngine::onProcessFinished);
}

EditorObjectSmartEngine::~EditorObjectSmartEngine()
{
    // Deleting the child here also takes it out of this object's children, so QObject's destructor
    // doesn't delete it again.
    delete mProcessor;
    mProcessor = nullptr;
    delete mWorker;
}

bool EditorObjectSmartEngine::isValid() const
{
    return !mParameters.value(kSmartPath).toString().isEmpty();
}

void EditorObjectSmartEngine::setParameters(const QVariantMap &parameters)
{
    // Read before the map is replaced, since the title signals depend on a comparison with the old
    // name.
    const QString previousName = mParameters.value(kSmartName).toString();
    mParameters = parameters;
    mTimer.start();
    _emitTitleChangesFrom(previousName);
}

QSizeF EditorObjectSmartEngine::defaultSize() const
{
    // The ratio is height over width: with the 100 by 100 set by load, a value of 0.5 gives 100 by
    // 50. Until load has run, both sides start from -1.
    if (mParameters.contains(QStringLiteral("aspectRatio")))
        return QSizeF(
            mDefaultWidth, mDefaultHeight * mParameters.value(QStringLiteral("aspectRatio")).toDouble());
    return QSizeF(mDefaultWidth, mDefaultHeight);
}

QSizeF EditorObjectSmartEngine::load(const QVariantMap &parameters)
{
    mDefaultWidth = 100;
    mDefaultHeight = 100;
    const QString path = parameters.value(kSmartPath).toString();
    const QString accepted = SmartObjectContent::acceptedDescription(path);
    const QVariantMap description
        = accepted.isEmpty() ? QVariantMap() : LensflareEngine::readLenFile(accepted);
    // A refused path and an unreadable description end alike: the map is emptied, the caller's
    // values included, and isValid() turns false.
    if (description.isEmpty()) {
        mParameters.clear();
        return QSizeF(100, 100);
    }

    QVariantMap map;
    const QVariantList controls = description.value(QStringLiteral("controls")).toList();
    for (const QVariant &entry : controls) {
        const QVariantMap control = entry.toMap();
        const QString name = control.value(kSmartName).toString();
        if (name.isEmpty())
            continue;
        const QVariant value = control.value(QStringLiteral("default"));
        if (control.value(QStringLiteral("control")).toString() == QLatin1String("color")) {
            // "255,128,0" becomes an opaque colour. A fourth part is ignored, and with fewer than
            // three parts the control gets no entry.
            const QStringList parts = value.toString().split(QLatin1Char(','));
            if (parts.size() > 2)
                map.insert(name,
                    QColor(smartChannel(parts.at(0)), smartChannel(parts.at(1)), smartChannel(parts.at(2)),
                        255));
        } else {
            map.insert(name, value);
        }
    }
    // Inserted after the controls, so a control that is itself called "path" or "name" can't take
    // these keys.
    map.insert(kSmartPath, path);
    map.insert(kSmartName, description.value(kSmartName).toString());

    const QString previousName = mParameters.value(kSmartName).toString();
    mParameters = map;
    // The caller's values win over the defaults, and keys the description doesn't know are kept.
    for (auto it = parameters.constBegin(); it != parameters.constEnd(); ++it)
        mParameters.insert(it.key(), it.value());
    _emitTitleChangesFrom(previousName);
    return QSizeF(100, 100);
}

void EditorObjectSmartEngine::_emitTitleChangesFrom(const QString &previousName)
{
    if (mParameters.value(kSmartName).toString() == previousName)
        return;
    Q_EMIT titleTextChanged();
    Q_EMIT titleImageChanged();
}

QString EditorObjectSmartEngine::itemName() const
{
    return tr("object/smart");
}

QString EditorObjectSmartEngine::titleText() const
{
    return tr("object/smart");
}

QImage EditorObjectSmartEngine::titleImage(const QSize &size) const
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // An empty size gives a null image, which can't be painted on.
    if (image.isNull())
        return image;
    image.fill(Qt::black);
    const QString path = mParameters.value(kSmartPath).toString();
    if (path.size() <= 3 || SmartObjectContent::acceptedDescription(path).isEmpty())
        return image;
    // Cuts the four characters of ".len": "a/x.len" leads to "a/x-t.jpg", or to "a/x-t.png" when
    // there is no such file.
    const QString base = path.left(path.size() - 4);
    const QString jpg = base + QStringLiteral("-t.jpg");
    const QImage thumbnail(QFile::exists(jpg) ? jpg : base + QStringLiteral("-t.png"));
    if (thumbnail.isNull())
        return image;
    // The smaller ratio fits the whole thumbnail in: 200 by 100 in a 64 by 64 image is scaled by
    // 0.32 to 64 by 32 and starts at y 16.
    const float s = std::min(
        float(size.width()) / float(thumbnail.width()), float(size.height()) / float(thumbnail.height()));
    const QRectF target((size.width() - thumbnail.width() * s) / 2,
        (size.height() - thumbnail.height() * s) / 2, thumbnail.width() * s, thumbnail.height() * s);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.drawImage(target, thumbnail);
    return image;
}

void EditorObjectSmartEngine::requestUpdate(QRectF rect, bool force)
{
    // Stored even when the request is dropped below, because a render started by setParameters
    // uses it too.
    mRequestedRect = rect;
    if (!force && sameSmartRect(rect, mRenderedRect))
        return;
    mTimer.start();
}

void EditorObjectSmartEngine::onTimeout()
{
    // Nothing is queued during a render. The timer tries again every 100 ms and then takes the
    // newest rectangle and map.
    if (mRendering) {
        mTimer.start();
        return;
    }
    mRendering = true;
    ActionProperty property;
    property.set(QStringLiteral("rect"), mRequestedRect);
    property.set(QStringLiteral("parameters"), mParameters);
    mProcessor->processImage(mWorker, QImage(1, 1, QImage::Format_ARGB32_Premultiplied), property, 0, 0, 100);
}

void EditorObjectSmartEngine::onProcessFinished(QImage image, ActionProperty actionProperty, int)
{
    // Cleared before the null check and the signals, so a failed render doesn't block the next one
    // and receivers see isRendering() as false.
    mRendering = false;
    if (image.isNull()) {
        // Nothing to show: the rendered rectangle stays, so the next request renders.
        Q_EMIT imageUpdated(mPicture);
        return;
    }
    // Taken from the finished job, as mRequestedRect may have changed while it ran; later requests
    // are compared with what the picture really covers.
    mRenderedRect = actionProperty.value(QStringLiteral("rect")).toRectF();
    mPicture = image;
    Q_EMIT imageUpdated(image);
}
