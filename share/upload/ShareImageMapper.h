#pragma once

#include "IMGImage.h"

#include <QHash>
#include <QString>

// The pictures the share dialog uploads from memory, under the name that stands in
// for a file path.
class ShareImageMapper
{
public:
    void clear() { mImages.clear(); }
    void add(const QString &name, const IMG::Image &image) { mImages.insert(name, image); }
    bool contains(const QString &name) const { return mImages.contains(name); }
    // False, leaving image as it was, when there is none of that name.
    bool image(const QString &name, IMG::Image &image) const
    {
        const auto it = mImages.constFind(name);
        if (it == mImages.constEnd())
            return false;
        image = *it;
        return true;
    }

private:
    QHash<QString, IMG::Image> mImages;
};
