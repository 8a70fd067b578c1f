#pragma once

#include <QList>
#include <QPair>
#include <QSize>
#include <QString>
#include <QStringList>

namespace IMG {

class Image;

// Why the file at path gave no picture, as Image::readFailureText says it, which is
// this for a reduced read (reducedRead true: a picture above the bound is read
// reduced where its reader scales); a read at full size refuses a picture above the
// bound whatever its reader can do.
QString readFailureText(const QString &path, bool damaged, bool reducedRead);
// What the file at path says of itself before it is decoded: why it cannot be a
// picture (missing, empty, of no image format), or empty text where it may be one.
QString headerFailureText(const QString &path);
// Whether the content of the file is of an image format that a reader takes, or its
// name a camera raw one (what headerFailureText holds of a file that is there).
bool hasImageFormat(const QString &path);
// What a picture of the size is told with when no reduced read of it fits the
// budget of previews (Image::isTooLargeToPreview()); short, over two lines, for a
// thumbnail's cell.
QString tooLargeToPreviewText(const QSize &size, bool shortForm = false);
// Why a file gave no picture in a thumbnail's cell, short, over two lines, as
// readFailureText says it in the viewer: empty, of no image format, or (known: its
// content or camera raw name is of one) damaged.
QString noPreviewText(bool empty, bool known);
// The same of the file at path, naming its tile where that holds more pixels than
// the picture (what no read of it could hold).
QString tooLargeToPreviewText(const QString &path, const QSize &size);
// What a picture of original pixels read whole at the smaller size is told with:
// above the pixel bound, as reducedReadText says it; within it, the scale the read
// was made at to fit within what a whole read holds.
QString wholeReducedText(const QSize &original, const QSize &size);
// What a picture of original pixels, more than bound, read reduced to size is told
// with (an animation: its screen, and the size its frames are given at).
QString reducedReadText(const QSize &original, qint64 bound, const QSize &size, bool animation = false);

// What one batch of files added to a tab met: the files that gave no picture, each
// with the reason the viewer and the editor give for it, and the pictures that
// decoded damaged (usable, with part of the picture missing). text() is the one
// message for the whole batch.
class LoadReport
{
public:
    // Records the outcome of reading path into image: refused when it is null (too
    // large to preview when the read said so), damaged when it decoded damaged;
    // nothing for a whole picture.
    void add(const QString &path, const Image &image);
    // A file that gave no picture although its reader ran (damaged: it was damaged),
    // read at full size: one above the pixel bound is said to be too large.
    void addRefused(const QString &path, bool damaged = false);
    void addDamaged(const QString &path);
    // A file the tab did not take for a reason of its own (no room left for it).
    void addLeftOut(const QString &path, const QString &reason);
    // An animation of which only the first kept of its total frames were added.
    void addFramesLeftOut(const QString &path, int kept, int total);
    // An animation whose screen of original pixels, more than bound, is given
    // reduced to size.
    void addReducedAnimation(const QString &path, const QSize &original, qint64 bound, const QSize &size);
    // A still of original pixels, far more than its file of fileBytes holds as a
    // photo, given reduced to size.
    void addReducedPicture(const QString &path, const QSize &original, qint64 fileBytes, const QSize &size);
    void merge(const LoadReport &other);

    bool isEmpty() const { return mRefused.isEmpty() && mDamaged.isEmpty() && mReduced.isEmpty() && mCut.isEmpty(); }
    int refusedCount() const { return mRefused.size(); }
    QStringList damagedNames() const { return mDamaged; }

    // Empty for a report without problems. First what was added with a problem:
    // damaged ones, "name is damaged: its lower part is missing." each; name and
    // sizes of each animation given reduced; one line for each animation whose
    // frames were cut, naming how many were left out. Last the refused files: how
    // many were left out, then one line each of name and reason (at most
    // kMaxLines, then how many more).
    QString text() const;

    static constexpr int kMaxLines = 5;

private:
    QList<QPair<QString, QString>> mRefused;
    QStringList mDamaged;
    QList<QPair<QString, QString>> mReduced;
    struct Cut
    {
        QString name;
        int kept;
        int total;
    };
    QList<Cut> mCut;
};

} // namespace IMG
