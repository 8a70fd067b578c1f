#pragma once

#include <QDialog>
#include <QString>

// Every OpenCL platform and device with its properties, one table row per
// property, and the device that GPU processing uses marked "[selected]" while
// acceleration is on. The list is taken once, when the dialog is made.
class GpuinfoDialog : public QDialog
{
    Q_OBJECT

public:
    explicit GpuinfoDialog(QWidget *parent = nullptr);

    // The HTML of the table. Device texts come from the installed drivers and are
    // escaped, so that none can add markup.
    QString makeDescription() const;
};
