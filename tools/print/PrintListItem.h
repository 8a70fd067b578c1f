#pragma once

#include "IMGGifAnimation.h"

#include <QImage>
#include <QMetaType>
#include <QSize>
#include <QString>

// One photo of the print list: the photo as loaded with its optional filtered
// version (editedImage, from the strip's quick filters), its strip thumbnail and
// the caption printed under it (title). Folder and path are empty for a pasted
// image and for the frames of an animated GIF. A frame of a GIF is held as that
// frame of the GIF (gifFrame, composed when it is drawn or printed) until a photo
// is written over it. A copyable value; its images and texts are implicitly shared.
struct PrintListItem
{
    QString folder;
    QString fileName;
    QString filePath;
    QImage image;
    IMG::GifFrame gifFrame;
    QImage thumbnail;
    QImage editedImage;
    QString title;

    // The photo as loaded: the frame of the GIF when the row holds one.
    QImage sourceImage() const { return image.isNull() && !gifFrame.isNull() ? gifFrame.image() : image; }
    // The photo that is printed: the filtered one when there is one.
    QImage qImage() const { return editedImage.isNull() ? sourceImage() : editedImage; }
    QSize size() const
    {
        if (!editedImage.isNull())
            return editedImage.size();
        return image.isNull() && !gifFrame.isNull() ? gifFrame.size() : image.size();
    }
};

Q_DECLARE_METATYPE(PrintListItem)
