#pragma once

#include "IMGLoader.h"

// The preview pictures of camera raw, video and audio files for the background
// image loaders (the explorer's preview pane and the viewer's zoom views). A
// preview the media database holds is served from it; otherwise one is extracted
// (a raw file's embedded preview, a video's still or a frame from within it, an
// audio file's cover), bounded to the thumbnail pixel budget, and written back when
// the file's row was waiting for it, which tells the folder views to refresh the
// file. Keeps no state: one handler may serve several loader threads at once.
class ThumbnailHandler : public IMG::ThumbnailHandler
{
public:
    ThumbnailHandler();

    QImage loadRaw(const QString &path, QSize *size) const override;
    QImage loadVideo(const QString &path, QSize *size, qint64 *duration) const override;
    QImage loadAudio(const QString &path, qint64 *duration, bool *ok) const override;

    // The 1 x 1 transparent picture of a video or audio file without a picture.
    static QImage placeholder();
};
