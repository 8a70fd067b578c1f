#pragma once

#include <QRect>
#include <QSize>
#include <QString>

// One parsed ".frt" frame template: how its drawing (an SVG or PNG beside it) is
// cut into pieces and laid around a photo. Coordinates are design pixels of the
// drawing; rectangles are inclusive (QRect's convention). A plain value.
struct EditorFrameTemplate {
    enum Type { NinePart = 0, Stretch = 1, Crop = 2, Edge = 3 };
    enum Format { Svg = 0, Png = 1 };
    enum Resize { Tile = 0, StretchedTiles = 1, JustifiedTiles = 2, StretchEdge = 3 };

    bool valid = false;
    // The template file as read (resource mapping applied) and its modification time
    // in milliseconds since the epoch when it was parsed.
    QString path;
    qint64 modifiedTime = 0;
    int type = NinePart;
    int format = Svg;
    // Design length the nine-part layout maps onto the photo's shorter side.
    int referenceSize = 720;
    QRect imageRect;
    // The window of the frame, where the photo shows.
    QRect innerRect;
    QSize cornerUpLeft = QSize(0, 0);
    QSize cornerUpMid = QSize(0, 0);
    QSize cornerUpRight = QSize(0, 0);
    QSize cornerCtLeft = QSize(0, 0);
    QSize cornerCtRight = QSize(0, 0);
    QSize cornerBtLeft = QSize(0, 0);
    QSize cornerBtMid = QSize(0, 0);
    QSize cornerBtRight = QSize(0, 0);
    int resize = Tile;
    // > 0: the frame lies over the photo.
    int zOrder = 1;
    QString pieceFile;
    // Handed on to the image item: empty, "fill", "file://" + an SVG path, or any
    // other text of the template's "background" line.
    QString backgroundFile;
    QString maskFile;
};
