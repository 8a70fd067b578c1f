// Frame templates and shapes written into a resource folder of the test's own, which
// stands in for the bundle while the object lives, and the pictures they are drawn from.
#pragma once

#include "LvTest.h"

#include "CoImageListWidget.h"
#include "CoImageListWidget_p.h"
#include "CoResource.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

namespace FrameFixture {

class Root
{
public:
    Root()
    {
        mRoot = LvTest::newTempDir(mDir);
        CoResource::setResourcePath(mRoot);
    }
    ~Root() { CoResource::setResourcePath(QString()); }
    Root(const Root &) = delete;
    Root &operator=(const Root &) = delete;

    QString path() const { return mRoot; }
    // The frames folder as the frame list names it (the resource mapping applied).
    QString frames() const { return mRoot + QStringLiteral("/res/frames"); }
    // The shapes folder, likewise.
    QString shapes() const { return mRoot + QStringLiteral("/res/shapes"); }
    // Writes a file below the frames folder and returns its full path.
    QString write(const QString &relative, const QByteArray &bytes) const { return writeIn(frames(), relative, bytes); }
    // Writes a file below the shapes folder and returns its full path.
    QString writeShape(const QString &relative, const QByteArray &bytes) const
    {
        return writeIn(shapes(), relative, bytes);
    }
    static QString writeIn(const QString &folder, const QString &relative, const QByteArray &bytes)
    {
        const QString file = folder + QLatin1Char('/') + relative;
        if (!LvTest::writeFile(file, bytes))
            qFatal("cannot write %s", qPrintable(file));
        return file;
    }

private:
    QTemporaryDir mDir;
    QString mRoot;
};

inline QByteArray encoded(const QImage &image, const char *format = "PNG")
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

inline QImage filled(int w, int h, QColor color)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

// An SVG drawing with the view box (x y w h) and the body.
inline QByteArray svg(const QString &viewBox, const QString &body = QString())
{
    return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"%1\">%2</svg>")
        .arg(viewBox, body)
        .toUtf8();
}

// The colour of a pixel of a premultiplied image as stored.
inline QRgb raw(const QImage &image, int x, int y)
{
    return reinterpret_cast<const QRgb *>(image.constScanLine(y))[x];
}

inline QString describe(QRgb c)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c)).arg(qAlpha(c));
}

// What an image list shows: one "title:name,name" entry per group.
inline QStringList listedGroups(const CoImageListWidget *list)
{
    QStringList groups;
    for (const auto &cell : list->listWidget()->cells) {
        if (!cell.group.isEmpty() || groups.isEmpty())
            groups << cell.group + QLatin1Char(':') + cell.name;
        else
            groups.last() += QLatin1Char(',') + cell.name;
    }
    return groups;
}

// The index of the cell that shows file, or -1.
inline int cellOf(const CoImageListWidget *list, const QString &file)
{
    const auto &cells = list->listWidget()->cells;
    for (int i = 0; i < cells.size(); ++i)
        if (cells.at(i).filePath == file)
            return i;
    return -1;
}

// Clicks (or double-clicks) the cell that shows file, as the user would.
inline void clickCell(CoImageListWidget *list, const QString &file, bool doubleClick = false)
{
    const int index = cellOf(list, file);
    if (index < 0)
        qFatal("the list shows no %s", qPrintable(file));
    QWidget *view = list->listWidget();
    const QPoint at = list->listWidget()->cells.at(index).imageRect.center();
    if (doubleClick)
        QTest::mouseDClick(view, Qt::LeftButton, Qt::NoModifier, at);
    else
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, at);
}

} // namespace FrameFixture
