#include "ToolsModule.h"

#include "AniGifWidget.h"
#include "CombineWidget.h"

void ToolsModule::registerModule()
{
    CombineWidget::registerTab();
    AniGifWidget::registerTab();
}
