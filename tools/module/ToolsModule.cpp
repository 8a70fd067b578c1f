#include "ToolsModule.h"

#include "CombineWidget.h"

void ToolsModule::registerModule()
{
    CombineWidget::registerTab();
}
