#pragma once

#include <QImage>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QVariantMap>

// The tutorial folder of the start screen ("raw/intro" among the shipped files):
// its "tutorial.json", read once it has content, and its images, served from two
// caches, one that keeps what callers mark to keep and one of the 30 most
// recently used others. Also resolves the "$key$" translation references of the
// file's texts. One instance per process, on the GUI thread.
class TutorialResource : public QObject
{
    Q_OBJECT

public:
    static constexpr int kRecentCapacity = 30;
    // References resolved in one text at most, so that a translation that names
    // itself cannot expand for ever.
    static constexpr int kMaxReferences = 32;

    static TutorialResource *instance();

    // Fixes the folder on the first call; later calls change nothing.
    void setResourcePath();
    QString resourcePath() const { return mResourcePath; }
    // "<program folder>/../share/lumivandrax/raw/intro".
    static QString defaultResourcePath();

    // The tutorial file as a map; an empty result is read again at the next call.
    QVariantMap &resourceMap();

    QImage findImage(const QString &name, bool keep);
    // The image "<name>.png" (its "@2x" form on dense screens), else "<name>.jpg",
    // from a cache or the folder; null when neither can be read. Names that are
    // absolute or climb out of the folder are refused.
    QImage loadImage(const QString &name, bool keep);
    // The path of "<name><extension>" inside the folder, or empty for a refused name.
    QString filePath(const QString &name, const QString &extension) const;
    static bool isAcceptedName(const QString &name);

    static QString displayString(const QString &text);

    // Tests: another folder, with nothing read or cached yet.
    void resetForTesting(const QString &path);
    int recentCount() const { return mRecentImages.size(); }
    int permanentCount() const { return mPermanentImages.size(); }

private:
    explicit TutorialResource(QObject *parent = nullptr);
    QImage _readImage(const QString &name, const QString &extension) const;

    QList<QPair<QString, QImage>> mPermanentImages;
    // Most recently used first.
    QList<QPair<QString, QImage>> mRecentImages;
    QString mResourcePath;
    QVariantMap mResourceMap;
};
