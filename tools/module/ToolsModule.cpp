#include "ToolsModule.h"

#include "AniGifWidget.h"
#include "CollageWidget.h"
#include "CombineWidget.h"
#include "CutoutWidget.h"

void ToolsModule::registerModule()
{
    CollageWidget::registerTab();
    CombineWidget::registerTab();
    AniGifWidget::registerTab();
    CutoutWidget::registerTab();
}
