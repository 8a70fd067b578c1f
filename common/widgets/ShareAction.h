#pragma once

#include "IMGImage.h"

#include <QString>

class QMimeData;

// A screen whose image the share, copy and paste menu works on: it supplies the
// image to share or copy and receives pasted data.
class ShareAction
{
public:
    // The image to share, or a null image when there is none; name receives its file name.
    virtual IMG::Image shareCurrentImage(QString &name) = 0;
    virtual void sharePasteImage(const QMimeData &mimeData) = 0;

protected:
    ~ShareAction() = default;
};
