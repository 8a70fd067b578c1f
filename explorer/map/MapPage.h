#pragma once

#include <QString>

// The map page of the bundle (":/res/html/common/map.html") as the map dialogs
// load it, and the scripts that drive it.
namespace MapPage {

// The page with "lang" (the language in use) and "picker" filled in; empty when the
// bundle has no page.
QString html(bool picker);
// "setLocation(lat,lng);" with both numbers in fixed-point notation, 7 decimals.
QString setLocationScript(double latitude, double longitude);
// "lat,lng", each in fixed-point notation with 7 decimals.
QString coordinates(double latitude, double longitude);

} // namespace MapPage
