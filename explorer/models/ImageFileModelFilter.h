#pragma once

#include <QMap>
#include <QObject>
#include <QVariant>

#include <array>

class FileItem;

// Whether a file passes one of the image list's filters, and how many files of a
// folder fall into each category, so that filter menus can show counts.
//
// Filter ids (also counter keys): 0 all, 1 photos (raw included), 2 videos,
// 3 audio, 4 landscape, 5 portrait, 6 square, 7 to 12 JPEG, PNG, GIF, TIFF, SVG and
// project files, 13 other image formats, 14 camera raw, 15 with GPS, 16 rating
// (value: mask of ratings 0 to 5), 17 custom (value: a map), 18 unflagged,
// 19 picked, 20 rejected. Counter keys 100 to 105 count the ratings 0 to 5.
class ImageFileModelFilter : public QObject
{
    Q_OBJECT

public:
    explicit ImageFileModelFilter(QObject *parent = nullptr);

    // The test of the filter id; ids 0, 13 and unknown ones let everything through.
    static bool checkFilter(int type, const QVariant &value, const FileItem &item);

    // Adds the entry to (or, with add false, takes it from) every key it belongs to.
    // A key exists from its first change on, so taking from an untouched key gives -1.
    void updateCounters(const FileItem &item, bool add);
    void resetCounters();
    int counter(int key) const;
    QMap<int, int> counterMap() const;

private:
    static bool _checkCustom(const QVariantMap &map, const FileItem &item);
    void _add(int key, int delta);

    // Keys 0 to 20 at their own index, 100 to 105 after them; a slot counts only
    // once it was touched.
    static constexpr int SimpleKeys = 21;
    static constexpr int RatingKeys = 6;
    std::array<int, SimpleKeys + RatingKeys> mCounts{};
    std::array<bool, SimpleKeys + RatingKeys> mTouched{};
};
