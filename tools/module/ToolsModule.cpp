#include "ToolsModule.h"

#include "AniGifWidget.h"
#include "CollageWidget.h"
#include "CombineWidget.h"

void ToolsModule::registerModule()
{
    CollageWidget::registerTab();
    CombineWidget::registerTab();
    AniGifWidget::registerTab();
}
