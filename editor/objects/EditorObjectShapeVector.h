#pragma once

#include <QPainterPath>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QTransform>
#include <QVariantMap>

// The vector figure of shape objects and of the figure picker's cells: the outline
// of a figure file, handed out fitted to any rectangle, with an accumulated
// transform (the mirror and flip commands) and a one-line text form for the state
// map. A figure file is either a small subset of SVG (circles, ellipses, rectangles,
// polygons and path data, appended so that overlaps are holes) or a ".csvg" JSON
// file that joins two such pieces left and right with a gap that widens when the
// figure is drawn wider than its natural proportions. A plain value of the GUI
// thread.
class EditorObjectShapeVector
{
public:
    // Larger figure files are not read.
    static constexpr qint64 kMaxFigureFileSize = qint64(4) << 20;

    EditorObjectShapeVector() = default;

    QString filePath() const { return mFilePath; }
    // Reads the file again (compound when the path ends in ".csvg") and clears the
    // transform; an unreadable file leaves an empty outline.
    void setFilePath(const QString &path);

    // The size of the current outline's box; 0 x 0 when empty.
    QSizeF size() const;
    // False for fill-only figures, whose file names end in "-f.svg" or "-f.csvg".
    bool supportStroke() const;
    bool isCompoundVector() const { return mCompound; }
    // The current outline: the loaded one through the transform.
    QPainterPath currentPath() const { return mCurrentPath; }

    // The outline stretched from its box onto rect; a side of the box that is 0
    // maps onto the rectangle's centre line. A compound figure wider than its
    // natural proportions keeps its pieces' proportions and widens the gap.
    QPainterPath path(const QRectF &rect) const;

    // Composes t after the transform so far.
    void transform(const QTransform &t);
    void resetTransform();

    // "filePath=...&transform=m11,...,m33", keys and values percent-encoded.
    QString save() const;
    // The text form back: the file is read again, but only when it lies under the
    // resource root (else the outline is empty); a transform without nine finite
    // numbers is none.
    void restore(const QString &text);

    // One piece of a compound figure: its "file", relative to folder and only under
    // the resource root, turned by its "transform" ("mirror", "flip" or "180") and
    // moved so that its box starts at (0, 0). Empty when it cannot be read.
    static QPainterPath loadPath(const QVariantMap &piece, const QString &folder);

private:
    void _load(const QString &path, bool underResourceRoot);
    void _loadCompound(const QString &path);

    QString mFilePath;
    QPainterPath mSourcePath;
    QPainterPath mCurrentPath;
    QTransform mTransform;
    bool mCompound = false;
    double mGap = 0;
    QPainterPath mLeftPath;
    QPainterPath mRightPath;
};
