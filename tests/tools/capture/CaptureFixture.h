// Stand-ins for the screen layer of the capture tests: displays of known colours and
// a window list of constructed descriptions, each set for the life of its object.
#pragma once

#include "ScreenCaptureX11.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QRect>

namespace CaptureFixture
{

struct FakeDisplay {
    QRect geometry;
    qreal scale = 1.0;
    QColor color; // every pixel of the display, unless content is set
    bool refuses = false; // the grab fails
    QImage content{}; // the display's picture at scale 1, of its geometry's size
};

// Displays whose pictures are filled with their colour at their scale; the parts
// asked for are recorded.
class FakeDisplays : public ScreenCaptureX11::DisplaySource
{
public:
    explicit FakeDisplays(QList<FakeDisplay> list)
        : mList(std::move(list))
    {
        ScreenCaptureX11::setDisplaySource(this);
    }
    ~FakeDisplays() override { ScreenCaptureX11::setDisplaySource(nullptr); }

    QList<ScreenCaptureX11::Display> displays() override
    {
        QList<ScreenCaptureX11::Display> out;
        for (const FakeDisplay &d : mList)
            out.append({ d.geometry, d.scale });
        return out;
    }
    QImage grab(int index, const QRect &part) override
    {
        asked.append(qMakePair(index, part));
        const FakeDisplay &d = mList.at(index);
        if (d.refuses)
            return QImage();
        if (!d.content.isNull())
            return d.content.copy(part.translated(-d.geometry.topLeft()));
        const qreal scale = d.scale < 1 ? 1.0 : d.scale;
        QImage image(
            int(part.width() * scale), int(part.height() * scale), QImage::Format_ARGB32_Premultiplied);
        image.fill(d.color);
        return image;
    }

    void setColor(int index, const QColor &color) { mList[index].color = color; }
    void setScale(int index, qreal scale) { mList[index].scale = scale; }
    void setDisplays(QList<FakeDisplay> list) { mList = std::move(list); }

    QList<QPair<int, QRect>> asked;

private:
    QList<FakeDisplay> mList;
};

// A picture whose every pixel tells its place: red x, green y, blue from both.
inline QImage placeImage(const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, (x / 256 + 16 * (y / 256)) % 256));
    return image;
}

inline ScreenWindowDescription window(
    quint32 id, const QRect &bounds, ScreenWindowDescription::Type type = ScreenWindowDescription::TypeNormal)
{
    ScreenWindowDescription w;
    w.id = id;
    w.bounds = bounds;
    w.type = type;
    w.className = QStringLiteral("Test");
    return w;
}

// The window list the layer reads, front to back; unreadable when readable is false.
class FakeWindowList
{
public:
    FakeWindowList()
    {
        ScreenCaptureX11::setWindowListReader([this](QList<ScreenWindowDescription> &out) {
            ++reads;
            if (!readable)
                return false;
            out = windows;
            return true;
        });
    }
    ~FakeWindowList() { ScreenCaptureX11::setWindowListReader({}); }

    QList<ScreenWindowDescription> windows;
    bool readable = true;
    int reads = 0;
};

} // namespace CaptureFixture
