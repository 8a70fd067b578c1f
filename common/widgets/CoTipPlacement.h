#pragma once

class QString;
class QWidget;

// The common widgets show their own tool tips 36 pixels above the widget's
// top-left corner, clear of the pointer.
class CoTipPlacement
{
public:
    static void showAbove(QWidget *widget, const QString &tip);
};
