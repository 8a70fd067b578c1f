#pragma once

#include <QImage>
#include <QMetaType>
#include <QRect>
#include <QSize>
#include <QString>

// One picture of the Combine list: the source picture with its optional edited
// version and strip thumbnail, its cell in the combined picture with a copy scaled
// for that cell, and the title drawn under it. Folder and path are empty for a
// pasted picture and for the frames of an animated GIF.
struct CombineListItem
{
    QString folder;
    QString fileName;
    QString filePath;
    QImage image;
    QImage cacheImage;
    QSize cacheSize;
    QImage thumbnail;
    QRect rect;
    QImage editedImage;
    QString title;

    // The picture that is rendered: the edited one when there is one.
    QSize size() const { return editedImage.isNull() ? image.size() : editedImage.size(); }
    QImage qImage() const { return editedImage.isNull() ? image : editedImage; }
};

Q_DECLARE_METATYPE(CombineListItem)
