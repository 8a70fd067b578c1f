#pragma once

#include <QString>

// The map page of the bundle (":/res/html/common/map.html") as the map dialogs
// load it, and the scripts that drive it.
namespace MapPage {

// The page with "lang" (the language in use), "picker", the tile address and the
// line shown when tiles do not load ("map/offline") filled in; empty when the
// bundle has no page.
QString html(bool picker);
// Tests only: the address pattern ("{z}/{x}/{y}") the page takes its tiles from;
// empty brings the public tile server back.
void setTileAddressForTesting(const QString &address);
// "setLocation(lat,lng);" with both numbers in fixed-point notation, 7 decimals.
QString setLocationScript(double latitude, double longitude);
// "lat,lng", each in fixed-point notation with 7 decimals.
QString coordinates(double latitude, double longitude);

} // namespace MapPage
