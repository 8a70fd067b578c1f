#include "ExplorerMaintenance.h"

#include "DirFavManager.h"
#include "ThumbnailDatabase.h"
#include "ThumbnailExpunger.h"

ExplorerMaintenance::ExplorerMaintenance()
{
    // The stores belong to the GUI thread; the jobs that call in later run on
    // threads of their own.
    ThumbnailDatabase::instance();
    ThumbnailExpunger::instance();
    DirFavManager::instance();
}

ExplorerMaintenance::~ExplorerMaintenance() = default;

qint64 ExplorerMaintenance::thumbnailDirectorySize()
{
    return ThumbnailDatabase::instance()->thumbnailDirectorySize();
}

void ExplorerMaintenance::pauseExpunger()
{
    ThumbnailExpunger::instance()->pause();
}

void ExplorerMaintenance::resumeExpunger()
{
    ThumbnailExpunger::instance()->resume();
}

void ExplorerMaintenance::resetThumbnailTables()
{
    ThumbnailDatabase::instance()->resetTables();
}

void ExplorerMaintenance::deleteThumbnailTables()
{
    ThumbnailDatabase::instance()->deleteTables();
}

void ExplorerMaintenance::deleteThumbnailImages()
{
    ThumbnailDatabase::instance()->deleteThumbnailImages();
}

void ExplorerMaintenance::resetFavourites()
{
    DirFavManager::instance()->resetTables();
}
