/*
 * Loads a JSON map and images from one folder, which setResourcePath() or resetForTesting() must
 * set first: until then the map stays empty and images come back null. An image request searches
 * the list chosen by keep, then goes to disk through _readImage(), where filePath() checks the
 * name, and a successful read is stored in that same list. displayString() stands apart and uses
 * none of this state.
 */
#include "TutorialResource.h"

#include "CoResource.h"
#include "ProjectManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QPointer>

TutorialResource::TutorialResource(QObject *parent)
    : QObject(parent)
{
}

TutorialResource *TutorialResource::instance()
{
    static QPointer<TutorialResource> resource;
    // The QPointer turns null when the application object deletes its child, so a later call
    // creates a new instance instead of returning a dangling pointer.
    if (!resource)
        resource = new TutorialResource(QCoreApplication::instance());
    return resource;
}

QString TutorialResource::defaultResourcePath()
{
    return CoResource::shippedFilesPath() + QStringLiteral("/raw/intro");
}

void TutorialResource::setResourcePath()
{
    if (mResourcePath.isEmpty())
        mResourcePath = defaultResourcePath();
}

void TutorialResource::resetForTesting(const QString &path)
{
    mResourcePath = path;
    mResourceMap.clear();
    mPermanentImages.clear();
    mRecentImages.clear();
}

QVariantMap &TutorialResource::resourceMap()
{
    if (mResourceMap.isEmpty() && !mResourcePath.isEmpty())
        mResourceMap = JsonParser::readJsonFile(mResourcePath + QStringLiteral("/tutorial.json"));
    // Callers get the member itself, so what they change in it is seen by later callers until
    // resetForTesting() clears it.
    return mResourceMap;
}

QImage TutorialResource::findImage(const QString &name, bool keep)
{
    // The two lists are searched separately: an image loaded with keep false is not found with
    // keep true, and is then read again and held in both.
    if (keep) {
        for (const auto &entry : qAsConst(mPermanentImages))
            if (entry.first == name)
                return entry.second;
        return QImage();
    }
    for (int i = 0; i < mRecentImages.size(); ++i) {
        if (mRecentImages.at(i).first == name) {
            // Moving a hit to the front keeps the list in order of use, which loadImage() relies
            // on when it drops entries from the end.
            mRecentImages.move(i, 0);
            return mRecentImages.first().second;
        }
    }
    return QImage();
}

bool TutorialResource::isAcceptedName(const QString &name)
{
    if (name.isEmpty() || name.contains(QChar(0)) || name.contains(QLatin1Char('\\')))
        return false;
    if (name.startsWith(QLatin1Char('/')) || QDir::isAbsolutePath(name))
        return false;
    // Whole parts are compared, so "a/../b" is refused while "a..b" passes.
    const QStringList parts = name.split(QLatin1Char('/'));
    return !parts.contains(QStringLiteral(".."));
}

QString TutorialResource::filePath(const QString &name, const QString &extension) const
{
    if (mResourcePath.isEmpty() || !isAcceptedName(name))
        return QString();
    return mResourcePath + QLatin1Char('/') + name + extension;
}

QImage TutorialResource::_readImage(const QString &name, const QString &extension) const
{
    const QString plain = filePath(name, extension);
    if (plain.isEmpty())
        return QImage();
    const QString path = CoResource::fixPathByDpi(plain);
    QImageReader reader(path);
    // The format comes from the data, not the extension, so a JPEG stored under a ".png" name
    // still loads.
    reader.setDecideFormatFromContent(true);
    QImage image = reader.read();
    // The dense variant draws at half its pixel size.
    if (!image.isNull() && path != plain && path.endsWith(QStringLiteral("@2x") + extension))
        image.setDevicePixelRatio(2.0);
    return image;
}

QImage TutorialResource::loadImage(const QString &name, bool keep)
{
    QImage image = findImage(name, keep);
    if (!image.isNull())
        return image;
    image = _readImage(name, QStringLiteral(".png"));
    if (image.isNull())
        image = _readImage(name, QStringLiteral(".jpg"));
    // A failure is not cached: the next request for the name tries both extensions again.
    if (image.isNull())
        return image;
    if (keep) {
        mPermanentImages.append(qMakePair(name, image));
    } else {
        mRecentImages.prepend(qMakePair(name, image));
        // With 30 entries held, a new one makes 31 and the least recently used, at the end, goes.
        // The permanent list has no such limit.
        while (mRecentImages.size() > kRecentCapacity)
            mRecentImages.removeLast();
    }
    return image;
}

QString TutorialResource::displayString(const QString &text)
{
    QString result = text;
    for (int count = 0; count < kMaxReferences; ++count) {
        // The search restarts at the beginning each round, so references inside a translation just
        // inserted are resolved too. In "a $x$ b" open is 2 and close is 4, the key is "x" and
        // three characters are replaced. A lone "$" ends the loop and stays in the text.
        const int open = result.indexOf(QLatin1Char('$'));
        if (open < 0)
            break;
        const int close = result.indexOf(QLatin1Char('$'), open + 1);
        if (close < 0)
            break;
        const QByteArray key = result.mid(open + 1, close - open - 1).toUtf8();
        result.replace(open, close - open + 1, tr(key.constData()));
    }
    return result;
}
