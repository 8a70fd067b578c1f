// A smart-object content folder of the test's own: the resource root is pointed at
// a temporary folder that holds res/object/smart (and, where a test needs them,
// the shader files of the source tree), so descriptions, meshes and thumbnails are
// the test's fixtures.
#pragma once

#include "CoResource.h"
#include "LvTest.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

class SmartContentFixture
{
public:
    SmartContentFixture()
    {
        mRootPath = LvTest::newTempDir(mRoot);
        QDir().mkpath(folder());
        CoResource::setResourcePath(mRootPath);
    }
    ~SmartContentFixture() { CoResource::setResourcePath(QString()); }

    // The content folder as the engine resolves it.
    QString folder() const { return mRootPath + QStringLiteral("/res/object/smart"); }
    QString root() const { return mRootPath; }

    // Writes a file under the content folder; returns its path.
    QString write(const QString &relative, const QByteArray &bytes) const
    {
        const QString path = folder() + QLatin1Char('/') + relative;
        return LvTest::writeFile(path, bytes) ? path : QString();
    }

    QString writeImage(const QString &relative, const QColor &colour, const QSize &size = QSize(16, 16)) const
    {
        const QString path = folder() + QLatin1Char('/') + relative;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QImage image(size, QImage::Format_ARGB32);
        image.fill(colour);
        return image.save(path) ? path : QString();
    }

    // The mesh renderer's shader files, copied from the source tree.
    bool copyShaders() const
    {
        const QString to = mRootPath + QStringLiteral("/res/shader");
        QDir().mkpath(to);
        for (const char *name : { "lightinc.frag", "diffusemap.frag", "diffusemap.vert" }) {
            const QString from
                = LvTest::sourceDir() + QStringLiteral("/resources/res/shader/") + QLatin1String(name);
            if (!QFile::copy(from, to + QLatin1Char('/') + QLatin1String(name)))
                return false;
        }
        return true;
    }

private:
    QTemporaryDir mRoot;
    QString mRootPath;
};
