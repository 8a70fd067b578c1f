#pragma once

#include <QtGlobal>

// The stores that the preferences' maintenance jobs clean: the media database with
// its thumbnail folder, the expunger of stale thumbnails and the favourites. They
// live above this library; the program registers one object that reaches them once
// they exist. Until then there is nothing to show or purge, and a factory reset
// drops the settings alone.
//
// Every call comes from the job's own thread, one job at a time; a store bound to
// another thread hops there itself.
class PreferencesMaintenance
{
public:
    virtual ~PreferencesMaintenance();

    // Bytes in the thumbnail folder.
    virtual qint64 thumbnailDirectorySize() = 0;
    // Pauses are counted; each pause gets its resume.
    virtual void pauseExpunger() = 0;
    virtual void resumeExpunger() = 0;
    // Rows without a pick or reject flag go; the others lose their thumbnail.
    virtual void resetThumbnailTables() = 0;
    // The media tables are dropped; the database is unusable until the next start.
    virtual void deleteThumbnailTables() = 0;
    // The thumbnail image folder is emptied.
    virtual void deleteThumbnailImages() = 0;
    virtual void resetFavourites() = 0;

    // Not owned; null unregisters. The registered object must outlive every job.
    static void setInstance(PreferencesMaintenance *maintenance);
    static PreferencesMaintenance *instance();
};
