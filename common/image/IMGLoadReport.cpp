/*
 * Turns the outcomes of image reads into translated message texts and gathers them for a batch of
 * files. The free functions each word one case; LoadReport's add methods store such wording beside
 * the bare file name, without its folder. Most reasons are therefore fixed when a file is
 * recorded, while the lines for damaged files and cut animations are worded only in text().
 * Nothing here locks, so a report shared between threads needs its own guard.
 */
#include "IMGLoadReport.h"

#include "CoLanguage.h"
#include "IMGImage.h"
#include "IMGTiff.h"

#include <QFile>
#include <QFileInfo>

namespace IMG {

QString tooLargeToPreviewText(const QSize &size, bool shortForm)
{
    return CoLanguage::value(shortForm ? QStringLiteral("msg/toolargepreviewshort")
                                       : QStringLiteral("msg/toolargepreview"))
        .arg(size.width())
        .arg(size.height());
}

QString noPreviewText(bool empty, bool known)
{
    // Empty wins over known: a file of no bytes may still carry a camera raw name.
    if (empty)
        return CoLanguage::value(QStringLiteral("msg/emptyfileshort"));
    return CoLanguage::value(known ? QStringLiteral("msg/damagedfileshort") : QStringLiteral("msg/notanimageshort"));
}

QString tooLargeToPreviewText(const QString &path, const QSize &size)
{
    QFile file(path);
    // peek() leaves the read position at the start, where readHeader() then begins. A file that
    // cannot be opened falls through to the plain size message.
    if (file.open(QIODevice::ReadOnly) && Tiff::isTiff(file.peek(4))) {
        const QSize tile = Tiff::readHeader(&file).tile;
        // An unset QSize is -1 x -1, whose product of 1 would pass for an area, hence isValid().
        // The products are taken in 64 bits: a tile of 65536 x 65536 is 4294967296 pixels, beyond
        // an int.
        if (tile.isValid() && qint64(tile.width()) * tile.height() > qint64(size.width()) * size.height())
            return CoLanguage::value(QStringLiteral("msg/toolargepreviewtile"))
                .arg(size.width())
                .arg(size.height())
                .arg(tile.width())
                .arg(tile.height());
    }
    return tooLargeToPreviewText(size);
}

QString wholeReducedText(const QSize &original, const QSize &size)
{
    // A picture of exactly the bound counts as within it.
    if (qint64(original.width()) * original.height() > Image::pixelBound())
        return reducedReadText(original, Image::pixelBound(), size);
    // The scale is the ratio of widths, rounded: 10000 read at 3000 is told as 3. qMax keeps an
    // empty size from dividing by zero.
    return CoLanguage::value(QStringLiteral("msg/wholereduced"))
        .arg(original.width())
        .arg(original.height())
        .arg(qRound(double(original.width()) / qMax(1, size.width())))
        .arg(size.width())
        .arg(size.height());
}

void LoadReport::add(const QString &path, const Image &image)
{
    // Asked before isNull(), so that a refusal for size keeps its own reason instead of the
    // general one for a null image.
    if (image.isTooLargeToPreview())
        addLeftOut(path, tooLargeToPreviewText(path, image.originalSize()));
    else if (image.isNull())
        addRefused(path, image.isDamaged());
    else if (image.isDamaged())
        addDamaged(path);
}

void LoadReport::addRefused(const QString &path, bool damaged)
{
    // The false asks for the wording of a full-size read.
    mRefused << qMakePair(QFileInfo(path).fileName(), readFailureText(path, damaged, false));
}

void LoadReport::addLeftOut(const QString &path, const QString &reason)
{
    mRefused << qMakePair(QFileInfo(path).fileName(), reason);
}

void LoadReport::addDamaged(const QString &path)
{
    mDamaged << QFileInfo(path).fileName();
}

void LoadReport::addFramesLeftOut(const QString &path, int kept, int total)
{
    mCut << Cut{QFileInfo(path).fileName(), kept, total};
}

void LoadReport::addReducedAnimation(const QString &path, const QSize &original, qint64 bound, const QSize &size)
{
    mReduced << qMakePair(QFileInfo(path).fileName(), reducedReadText(original, bound, size, true));
}

void LoadReport::addReducedPicture(const QString &path, const QSize &original, qint64 fileBytes, const QSize &size)
{
    // Kilobytes are rounded up, so 1 byte shows as 1 and 1025 as 2; a negative size counts as 0.
    mReduced << qMakePair(QFileInfo(path).fileName(), CoLanguage::value(QStringLiteral("msg/smallfilereduced"))
                                                          .arg(original.width())
                                                          .arg(original.height())
                                                          .arg((qMax<qint64>(fileBytes, 0) + 1023) / 1024)
                                                          .arg(size.width())
                                                          .arg(size.height()));
}

void LoadReport::merge(const LoadReport &other)
{
    // Lists are joined uncut; kMaxLines applies only in text(), so the counts stay right after a
    // merge.
    mRefused << other.mRefused;
    mDamaged << other.mDamaged;
    mReduced << other.mReduced;
    mCut << other.mCut;
}

QString LoadReport::text() const
{
    // What was added comes first; the count of files left out heads the lines that
    // name them and nothing else.
    QStringList lines;
    for (int i = 0; i < mDamaged.size() && i < kMaxLines; ++i)
        lines << CoLanguage::value(QStringLiteral("msg/damagedphoto")).arg(mDamaged.at(i));
    // With 7 damaged files, five are named and this line tells of 2 more.
    if (mDamaged.size() > kMaxLines)
        lines << CoLanguage::value(QStringLiteral("msg/damagedmore")).arg(mDamaged.size() - kMaxLines);
    // Reduced pictures and cut animations are listed without a limit.
    for (const auto &reduced : mReduced)
        lines << reduced.first + QStringLiteral(": ") + reduced.second;
    for (const Cut &cut : mCut)
        lines << CoLanguage::value(QStringLiteral("msg/framesleftout"))
                     .arg(cut.name)
                     .arg(cut.total - cut.kept)
                     .arg(cut.total)
                     .arg(cut.kept);
    if (!mRefused.isEmpty()) {
        // The heading counts every refused file, including those past kMaxLines.
        lines << (mRefused.size() == 1 ? CoLanguage::value(QStringLiteral("msg/leftoutone"))
                                       : CoLanguage::value(QStringLiteral("msg/leftout")).arg(mRefused.size()));
        for (int i = 0; i < mRefused.size() && i < kMaxLines; ++i)
            lines << mRefused.at(i).first + QStringLiteral(": ") + mRefused.at(i).second;
        if (mRefused.size() > kMaxLines)
            lines << CoLanguage::value(QStringLiteral("msg/leftoutmore")).arg(mRefused.size() - kMaxLines);
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace IMG
