#pragma once

#include <QString>

// One picture of the overlay list tool: the file's complete base name (the row's
// text) and full path, its opacity (0 … 100), whether it is stretched to the photo
// (else first cut about its centre to the photo's shape), and its blend mode (a
// ColorUtil::BlendMode).
struct OverlayListEntry
{
    QString name;
    QString path;
    int opacity = 100;
    bool stretch = true;
    int blend = 0;
};
