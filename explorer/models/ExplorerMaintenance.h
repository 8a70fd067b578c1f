#pragma once

#include "PreferencesMaintenance.h"

// The preferences' maintenance jobs on the explorer's stores: the size of the
// thumbnail folder, the cache purge and the factory reset of the media database,
// its thumbnail files and the favourites, with the expunger paused around them.
// Made on the GUI thread, which also makes the stores it reaches; registered for
// the preferences with PreferencesMaintenance::setInstance.
class ExplorerMaintenance : public PreferencesMaintenance
{
public:
    ExplorerMaintenance();
    ~ExplorerMaintenance() override;

    qint64 thumbnailDirectorySize() override;
    void pauseExpunger() override;
    void resumeExpunger() override;
    void resetThumbnailTables() override;
    void deleteThumbnailTables() override;
    void deleteThumbnailImages() override;
    void resetFavourites() override;
};
