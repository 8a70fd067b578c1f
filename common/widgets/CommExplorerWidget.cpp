#include "CommExplorerWidget.h"

CommExplorerWidget::CommExplorerWidget(QWidget *parent) : QWidget(parent)
{
    // Locations travel through queued connections as well.
    qRegisterMetaType<FS::PathInfo>("FS::PathInfo");
}

CommExplorerWidget::~CommExplorerWidget() = default;
