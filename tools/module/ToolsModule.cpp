/*
 * Passes start-up registration on to each tool's own static function, five tabs first, then two
 * dialogs and the colour button source; it keeps no state itself.
 */
#include "ToolsModule.h"

#include "AniGifWidget.h"
#include "CollageWidget.h"
#include "ColorPickerDialog.h"
#include "CombineWidget.h"
#include "CutoutWidget.h"
#include "PrintWidget.h"
#include "ScreenCaptureDialog.h"
#include "ScreenCaptureX11.h"

void ToolsModule::registerModule()
{
    CollageWidget::registerTab();
    CombineWidget::registerTab();
    AniGifWidget::registerTab();
    CutoutWidget::registerTab();
    PrintWidget::registerTab();
    ScreenCaptureDialog::registerTool();
    ColorPickerDialog::registerTool();
    ScreenCaptureX11::registerColorButtonSource();
}
