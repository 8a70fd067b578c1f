#pragma once

#include <functional>

class QWidget;

// Shows a GPS position on a map. The map dialog lives in a library of its own (it
// needs the embedded web view, which only the program links) and registers itself
// at start-up; the explorer and the viewer open it through here. Without a
// registration there is no map, and the commands that would open one are left out.
// GUI thread only.
class MapService
{
public:
    // Runs the map dialog for the position modally, with the window as parent, and
    // answers the dialog's result (1 when the user went on to the map web page).
    using ShowFunction = std::function<int(QWidget *parent, double latitude, double longitude)>;

    // A null function unregisters.
    static void setShowFunction(const ShowFunction &show);
    static bool isAvailable();
    // False, and nothing shown, without a registration; result, when given, gets the
    // dialog's result.
    static bool showLocation(QWidget *parent, double latitude, double longitude, int *result = nullptr);
};
