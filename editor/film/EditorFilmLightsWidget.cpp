/*
 * Registers two light tabs during static initialisation and defines them purely by what they pass
 * to EditorFilmLightTab: a settings name, a resource folder, a number and behaviour flags. The
 * flags make the difference between the tabs, so a change in behaviour starts in the constructors.
 */
#include "EditorFilmLightsWidget.h"

#include "EditorFilmTabRegistry.h"

namespace {

// After the image-based light leaks; the batch editor's light panel offers them too.
[[maybe_unused]] const bool lightTabsRegistered[] = {
    EditorFilmTabRegistry::add(
        {1, 1, false, {}, [](EditorFilmPanel *panel) { return new EditorFilmLightsWidget(panel); }}),
    EditorFilmTabRegistry::add(
        {1, 2, false, {}, [](EditorFilmPanel *panel) { return new EditorFilmLensflareWidget(panel); }}),
};

} // namespace

EditorFilmLightsWidget::EditorFilmLightsWidget(EditorFilmPanel *panel, QWidget *parent)
    : EditorFilmLightTab(panel, parent,
                         {QStringLiteral("Lights"), QStringLiteral(":/res/filter/lightleak"), 50,
                          BlockPointSignals | RememberWithPoints})
{
}

QString EditorFilmLightsWidget::name() const
{
    // The suffix is one character, a two in parentheses, added outside tr() so that translations
    // need not contain it.
    return tr("filter/lightleaks") + QStringLiteral(" \u2475");
}

EditorFilmLensflareWidget::EditorFilmLensflareWidget(EditorFilmPanel *panel, QWidget *parent)
    : EditorFilmLightTab(panel, parent,
                         {QStringLiteral("Lensflare"), QStringLiteral(":/res/filter/lensflare"), 10,
                          ResetPointOnLeave | RememberEagerly})
{
}

QString EditorFilmLensflareWidget::name() const
{
    return tr("filter/lensflares");
}
