// The gallery's page of the small controls of the tool panels: blend and
// composition boxes, line style boxes, hue range sliders, handles, background
// buttons, tool tips and the saved-items popup.
#pragma once

#include <QString>

class QImage;
class QWidget;
class UserSetListPopup;

namespace Gallery {

struct PanelControlsPage {
    QWidget *window = nullptr;
    UserSetListPopup *popup = nullptr;
};

// The page, with three text templates saved for the popup.
PanelControlsPage buildPanelControlsPage();
// Shows the page with its popup and tips in the current theme and saves a
// screenshot as panel-controls-<theme>.png into out; the number of failures.
int shootPanelControlsPage(const QString &out, const QString &theme, bool (*looksPainted)(const QImage &));

} // namespace Gallery
