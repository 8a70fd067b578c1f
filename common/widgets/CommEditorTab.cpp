/*
 * Supplies the interface's constructor, which forwards the parent, and its destructor.
 */
#include "CommEditorTab.h"

CommEditorTab::CommEditorTab(QWidget *parent)
    : CommWidget(parent)
{
}

CommEditorTab::~CommEditorTab() = default;
