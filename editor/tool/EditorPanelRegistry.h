#pragma once

#include "ActionProperty.h"

#include <QImage>
#include <QList>
#include <QMargins>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <functional>

class EditorImageItem;
class EditorPanel;
class QOffscreenSurface;
class QWidget;

// The large tool panels of the basic mode by tool id. The areas that define them
// enter a creator at start-up: the full-screen ids ("Rotate", "Straighten",
// "Stretch", "Cut", "Transform", "Warp", "3DObject", "3DPlane") and the kept ids
// ("Film", "Light", "Decoration"). An id nobody entered has no panel, so its
// buttons are not offered and choosing it does nothing.
//
// Besides the creator an entry may supply what the basic mode cannot know of the
// panel's class: a hook that completes the action of an accepted panel (the film
// panels reset their selection there), the offscreen surface that 3D actions carry
// under "surface" (it must ask for an OpenGL 2.1 compatibility context, which every
// driver offers, not a core profile, which 2.1 does not have), and for the
// decoration the panel's result and the render that burns a decoration into its
// picture. The batch editor opens the film, light, curve ("CurvePanel") and
// decoration panels over its own preview and needs a few more hooks: each of its
// steps is offered only while its entry supplies them. GUI thread only.
class EditorPanelRegistry
{
public:
    struct Entry
    {
        // A new panel of the given type (0 full-screen, 1 kept) over parent.
        std::function<EditorPanel *(QWidget *parent, const QMargins &margins, int panelType)> create;
        // Called with an accepted panel and the action read from it, before it runs.
        std::function<void(EditorPanel *panel, ActionProperty &action)> accepted;
        // A new offscreen surface owned by the caller; only the 3D panels have one.
        std::function<QOffscreenSurface *()> surface;
        // The decoration panel's result: "change", "merge" or anything else (nothing
        // to record), and the state its working picture ends with.
        std::function<QString(EditorPanel *panel)> resultAction;
        std::function<QVariant(EditorPanel *panel)> resultState;
        // Renders a detached item with its decoration into a bitmap and deletes the item.
        std::function<QImage(EditorImageItem *item)> render;
        // Film and light panels: reopen on current, with the effects of before
        // previewed under it first.
        std::function<void(EditorPanel *panel, const ActionProperty &current, const QList<ActionProperty> &before)>
            restoreSelected;
        // The curve panel's curves as a map (empty: no curve), and taking them back.
        std::function<QVariantMap(EditorPanel *panel)> saveState;
        std::function<void(EditorPanel *panel, const QVariantMap &state)> restoreState;
        // The decoration panel: whether it offers merging the decoration into the photo.
        std::function<void(EditorPanel *panel, bool enabled)> setMergeEnabled;
    };

    // A second entry under an id replaces the first; an entry without creator removes it.
    static void add(const QString &id, const Entry &entry);
    static void remove(const QString &id);
    static bool contains(const QString &id);
    static QStringList ids();
    // The entry of id; an empty one for an unknown id.
    static Entry entry(const QString &id);
    // A new panel, or null for an id without a creator.
    static EditorPanel *create(const QString &id, QWidget *parent, const QMargins &margins, int panelType);
};
