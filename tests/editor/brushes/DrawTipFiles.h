#pragma once

// Tip files for the image-tip brush tests: small grey PNG files written below a
// temporary resource folder's draw tip root, where the tip masks accept them.
#include "CoResource.h"
#include "LvTest.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

class DrawTipFolder
{
public:
    DrawTipFolder()
    {
        mRoot = LvTest::newTempDir(mHolder);
        QDir().mkpath(mRoot + "/res/brushes/draw/test");
        CoResource::setResourcePath(mRoot);
    }
    ~DrawTipFolder() { CoResource::setResourcePath(QString()); }

    // The ":/res" path of a tip file of one grey level (or colour) filled whole.
    QString write(const QString &name, const QSize &size, QRgb rgb)
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(rgb);
        image.save(mRoot + "/res/brushes/draw/test/" + name, "PNG");
        return QStringLiteral(":/res/brushes/draw/test/") + name;
    }
    QString root() const { return mRoot; }

private:
    QTemporaryDir mHolder;
    QString mRoot;
};
