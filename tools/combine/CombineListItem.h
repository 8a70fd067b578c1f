#pragma once

#include "IMGGifAnimation.h"

#include <QImage>
#include <QMetaType>
#include <QRect>
#include <QSize>
#include <QString>

// One picture of the Combine list: the source picture with its optional edited
// version and strip thumbnail, its cell in the combined picture with a copy scaled
// for that cell, and the title drawn under it. Folder and path are empty for a
// pasted picture and for the frames of an animated GIF. A frame of a GIF is held as
// that frame of the GIF (gifFrame, composed when it is drawn) until a picture is
// written over it.
struct CombineListItem
{
    QString folder;
    QString fileName;
    QString filePath;
    QImage image;
    IMG::GifFrame gifFrame;
    QImage cacheImage;
    QSize cacheSize;
    QImage thumbnail;
    QRect rect;
    QImage editedImage;
    QString title;

    // The picture that is rendered: the edited one when there is one.
    QSize size() const
    {
        if (!editedImage.isNull())
            return editedImage.size();
        return image.isNull() && !gifFrame.isNull() ? gifFrame.size() : image.size();
    }
    // The source picture: the frame of the GIF when the row holds one.
    QImage sourceImage() const { return image.isNull() && !gifFrame.isNull() ? gifFrame.image() : image; }
    QImage qImage() const { return editedImage.isNull() ? sourceImage() : editedImage; }
    // What a cell of size shows: the picture scaled down smoothly to cover it where it
    // is larger on both sides (a frame of a GIF composed at that size), else itself.
    QImage cellPicture(const QSize &cell) const
    {
        const QSize full = size();
        if (cell.width() >= full.width() || cell.height() >= full.height())
            return qImage();
        if (editedImage.isNull() && image.isNull() && !gifFrame.isNull())
            return gifFrame.image(full.scaled(cell, Qt::KeepAspectRatioByExpanding));
        return qImage().scaled(cell, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    }
};

Q_DECLARE_METATYPE(CombineListItem)
