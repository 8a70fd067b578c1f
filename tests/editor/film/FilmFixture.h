// Curve files and pictures shared by the film tests.
#pragma once

#include "LvTest.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPair>
#include <QtEndian>

namespace FilmFixture {

using Points = QList<QPair<int, int>>; // (input, output)

// An ".acv" file: version 4, then the composite, red, green and blue curves.
inline QByteArray acv(const Points &composite, const Points &red = {{0, 0}, {255, 255}},
                      const Points &green = {{0, 0}, {255, 255}}, const Points &blue = {{0, 0}, {255, 255}})
{
    QList<quint16> words{4, 4};
    for (const Points &curve : {composite, red, green, blue}) {
        words << quint16(curve.size());
        for (const auto &point : curve)
            words << quint16(point.second) << quint16(point.first);
    }
    QByteArray bytes;
    for (quint16 w : words) {
        const quint16 big = qToBigEndian(w);
        bytes.append(reinterpret_cast<const char *>(&big), 2);
    }
    return bytes;
}

// The mid-tone lift of the worker fixture: 128 becomes 192, ends kept.
inline QByteArray liftCurve()
{
    return acv({{0, 0}, {128, 192}, {255, 255}});
}

inline QImage filled(int w, int h, QRgb color)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

} // namespace FilmFixture
