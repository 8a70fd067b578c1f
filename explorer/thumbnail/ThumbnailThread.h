#pragma once

class FileItem;

// What a pool of thumbnail workers serves: it hands out entries one by one and
// takes them back finished.
class ThumbnailThread
{
public:
    virtual ~ThumbnailThread() = default;

    // Fills item with the next entry for the worker; false when there is nothing
    // more to do.
    virtual bool nextItem(int workerIndex, FileItem &item) = 0;
    // Takes back an entry whose row and thumbnail are now current.
    virtual void itemFinished(const FileItem &item, bool valid) = 0;
};
