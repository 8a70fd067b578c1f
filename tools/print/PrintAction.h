#pragma once

class QPainter;
class QRect;

// Anything printable page by page. PrintDialog calls pageCount, preparePrint,
// printStarted and printFinished on the GUI thread and printPage on its print
// thread, while the GUI thread waits in the modal progress dialog; page numbers
// start at 1, dpi is the printer's resolution and paintRect the printable area in
// device pixels with its top-left corner at (0, 0), the painter's origin.
class PrintAction
{
public:
    virtual ~PrintAction() = default;

    virtual int pageCount() const = 0;
    virtual void preparePrint(int dpi, const QRect &paintRect)
    {
        (void)dpi;
        (void)paintRect;
    }
    virtual void printPage(QPainter *painter, int page, int dpi, const QRect &paintRect) = 0;
    virtual void printStarted() {}
    virtual void printFinished() {}
};
