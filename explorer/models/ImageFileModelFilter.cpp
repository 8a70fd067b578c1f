/*
 * Decides whether a file record passes a filter, and keeps running counts for the same categories.
 * checkFilter is a stateless test by id; its custom case hands a map to _checkCustom, where every
 * condition has to hold. updateCounters sorts a record into its keys and lets _add change them,
 * while counter and counterMap read the result. Tests and counts share one numbering, so a new
 * category has to be entered in checkFilter, _checkCustom and updateCounters alike.
 */
#include "ImageFileModelFilter.h"

#include "FileItem.h"

namespace {

// The orientation key of an entry: 4 landscape, 5 portrait, 6 square (also while
// the dimensions are not known).
int orientationOf(const FileItem &item)
{
    if (item.width > item.height)
        return 4;
    if (item.width < item.height)
        return 5;
    return 6;
}

// The bit must lie in 0 to 63, since C++ leaves other shifts undefined. Mask 40 (binary 101000),
// for example, has bits 3 and 5 set.
bool hasBit(qint64 bits, int bit)
{
    return (quint64(bits) >> bit) & 1u;
}

// Ratings outside 0 to 5 count as no rating. Callers ask this first, because the rating then
// serves as a shift distance or a counter key.
bool isRating(qint32 rating)
{
    return rating >= 0 && rating <= 5;
}

} // namespace

ImageFileModelFilter::ImageFileModelFilter(QObject *parent)
    : QObject(parent)
{
}

bool ImageFileModelFilter::checkFilter(int type, const QVariant &value, const FileItem &item)
{
    switch (type) {
    case 1:
        return item.fileType == 0 || item.fileType == 1;
    case 2:
        return item.fileType == 2;
    case 3:
        return item.fileType == 3;
    case 4:
    case 5:
    case 6:
        // orientationOf returns the filter ids themselves, so they compare directly.
        return orientationOf(item) == type;
    case 7:
    case 8:
    case 9:
    case 10:
    case 11:
    case 12:
        // Ids 7 to 12 stand for formats 1 to 6: id 9 asks for format 3.
        return item.fileType == 0 && item.formatType == type - 6;
    case 14:
        return item.fileType == 1;
    case 15:
        return item.hasGps != 0;
    case 16:
        // A mask of 48 lets ratings 4 and 5 through; an unrated entry fails whatever the mask is.
        return isRating(item.rating) && hasBit(value.toInt(), item.rating);
    case 17:
        return _checkCustom(value.toMap(), item);
    case 18:
        return item.flag == 0;
    case 19:
        return item.flag == 1;
    case 20:
        return item.flag == 2;
    default:
        return true;
    }
}

// The bits of "filter" are the filter ids. A landscape, unflagged photo of format 1 needs bits 1,
// 4, 7 and 18, which is 2 + 16 + 128 + 262144 = 262290. Missing or empty text values restrict
// nothing.
bool ImageFileModelFilter::_checkCustom(const QVariantMap &map, const FileItem &item)
{
    const QString prefix = map.value(QStringLiteral("namePrefix")).toString();
    if (!prefix.isEmpty() && !item.baseName.startsWith(prefix, Qt::CaseInsensitive))
        return false;
    const QString suffix = map.value(QStringLiteral("nameSuffix")).toString();
    if (!suffix.isEmpty() && !item.baseName.endsWith(suffix, Qt::CaseInsensitive))
        return false;
    const QString contains = map.value(QStringLiteral("nameContains")).toString();
    if (!contains.isEmpty() && !item.baseName.contains(contains, Qt::CaseInsensitive))
        return false;

    const QString include = map.value(QStringLiteral("keywordInclude")).toString();
    if (!include.isEmpty() && !item.keywords.contains(include, Qt::CaseInsensitive))
        return false;
    const QString exclude = map.value(QStringLiteral("keywordExclude")).toString();
    if (!exclude.isEmpty() && item.keywords.contains(exclude, Qt::CaseInsensitive))
        return false;

    // A map without "filter" admits no orientation, so it lets nothing through.
    const qint64 bits = map.value(QStringLiteral("filter")).toLongLong();
    if (!hasBit(bits, orientationOf(item)))
        return false;

    switch (item.fileType) {
    case 0:
        if (!hasBit(bits, 1))
            return false;
        if (item.formatType >= 1 && item.formatType <= 6) {
            if (!hasBit(bits, 6 + item.formatType))
                return false;
        } else if (item.formatType == 0 && !hasBit(bits, 13)) {
            return false;
        }
        break;
    case 1:
        // Type 1 is a photo as well, so clearing either bit hides it.
        if (!hasBit(bits, 1) || !hasBit(bits, 14))
            return false;
        break;
    case 2:
        if (!hasBit(bits, 2))
            return false;
        break;
    case 3:
        if (!hasBit(bits, 3))
            return false;
        break;
    default:
        break;
    }

    // A flag outside 0 to 2 has no bit of its own and is not restricted here.
    if (item.flag >= 0 && item.flag <= 2 && !hasBit(bits, 18 + int(item.flag)))
        return false;

    // A missing "rating" reads as mask 0 and turns away entries rated 0 to 5, while unrated ones
    // pass.
    if (isRating(item.rating) && !hasBit(map.value(QStringLiteral("rating")).toInt(), item.rating))
        return false;

    const auto date = map.constFind(QStringLiteral("date"));
    if (date != map.constEnd()) {
        // The date is year * 100 + month: 202403 asks for March 2024, and 202400, with month 0,
        // for the whole year.
        const int d = date.value().toInt();
        const QDate taken = item.takenDateTime().date();
        if (taken.year() != d / 100)
            return false;
        if (d % 100 != 0 && taken.month() != d % 100)
            return false;
    }

    // Looked up with constFind because an empty make is a real condition, matching entries that
    // have none, whereas a missing key sets no condition. The comparison is exact, including case.
    const auto make = map.constFind(QStringLiteral("make"));
    if (make != map.constEnd()) {
        const QString makeValue = make.value().toString();
        if (item.make != makeValue)
            return false;
        const auto model = map.constFind(QStringLiteral("model"));
        if (model != map.constEnd()) {
            if (item.model != model.value().toString())
                return false;
        } else if (item.model.isEmpty() && makeValue.isEmpty()) {
            return false;
        }
    }
    return true;
}

// Keys must be 0 to 20 or 100 to 105, as nothing is checked here. Key 103 goes to slot 21 + 103 -
// 100 = 24.
void ImageFileModelFilter::_add(int key, int delta)
{
    const int slot = key < SimpleKeys ? key : SimpleKeys + key - 100;
    mCounts[slot] += delta;
    // Stays set when the count returns to 0, so counterMap goes on listing the key with the value
    // 0.
    mTouched[slot] = true;
}

// An entry must be taken out with the field values it was added with, or the counts drift: change
// a rating by removing the old record and adding the new one. A landscape, unflagged photo of
// format 1 rated 3 touches keys 0, 4, 1, 7, 103 and 18.
void ImageFileModelFilter::updateCounters(const FileItem &item, bool add)
{
    const int d = add ? 1 : -1;
    _add(0, d);
    _add(orientationOf(item), d);
    switch (item.fileType) {
    case 0:
        _add(1, d);
        _add(item.formatType >= 1 && item.formatType <= 6 ? 6 + item.formatType : 13, d);
        break;
    case 1:
        _add(1, d);
        _add(14, d);
        break;
    case 2:
        _add(2, d);
        break;
    case 3:
        _add(3, d);
        break;
    default:
        break;
    }
    if (item.hasGps)
        _add(15, d);
    if (isRating(item.rating))
        _add(100 + item.rating, d);
    if (item.flag >= 0 && item.flag <= 2)
        _add(18 + int(item.flag), d);
}

void ImageFileModelFilter::resetCounters()
{
    mCounts.fill(0);
    mTouched.fill(false);
}

// Unlike _add, this accepts any key: one in the gap, such as 50, and one never touched both give
// 0.
int ImageFileModelFilter::counter(int key) const
{
    int slot = -1;
    if (key >= 0 && key < SimpleKeys)
        slot = key;
    else if (key >= 100 && key < 100 + RatingKeys)
        slot = SimpleKeys + key - 100;
    return slot < 0 ? 0 : mCounts[slot];
}

QMap<int, int> ImageFileModelFilter::counterMap() const
{
    QMap<int, int> map;
    for (int slot = 0; slot < int(mCounts.size()); ++slot) {
        if (mTouched[slot])
            map.insert(slot < SimpleKeys ? slot : 100 + slot - SimpleKeys, mCounts[slot]);
    }
    return map;
}
