/*
 * Keeps one process-wide set of functions through which modules lend the object mode their
 * dialogs. The setters move a function into a shared record and the getters hand out references
 * into it. An entry that was not set is an empty std::function, which tests false, and the two
 * has-queries rest on that.
 */
#include "EditorObjectDialogRegistry.h"

namespace
{

struct ObjectDialogEntries {
    EditorObjectDialogRegistry::DialogFactory dialog;
    EditorObjectDialogRegistry::PageQuery pages;
    EditorObjectDialogRegistry::MergeAsker merge;
    EditorObjectDialogRegistry::LayerFrameFactory layerFrame;
    EditorObjectDialogRegistry::DistortionRunner distortion;
};

ObjectDialogEntries &objectDialogEntries()
{
    // Constructed at the first call, so a setter may run from another file's static initializer,
    // whatever the order of initialization.
    static ObjectDialogEntries entries;
    return entries;
}

} // namespace

void EditorObjectDialogRegistry::setDialogFactory(DialogFactory factory)
{
    objectDialogEntries().dialog = std::move(factory);
}

// The reference is to the live entry: a later setDialogFactory() changes what its holder sees.
const EditorObjectDialogRegistry::DialogFactory &EditorObjectDialogRegistry::dialogFactory()
{
    return objectDialogEntries().dialog;
}

void EditorObjectDialogRegistry::setPageQuery(PageQuery query)
{
    objectDialogEntries().pages = std::move(query);
}

const EditorObjectDialogRegistry::PageQuery &EditorObjectDialogRegistry::pageQuery()
{
    return objectDialogEntries().pages;
}

bool EditorObjectDialogRegistry::hasPage(int itemType)
{
    const ObjectDialogEntries &entries = objectDialogEntries();
    // Tested before the query, so a page query entered without a dialog factory still gives false.
    if (!entries.dialog)
        return false;
    return !entries.pages || entries.pages(itemType);
}

void EditorObjectDialogRegistry::setMergeAsker(MergeAsker asker)
{
    objectDialogEntries().merge = std::move(asker);
}

const EditorObjectDialogRegistry::MergeAsker &EditorObjectDialogRegistry::mergeAsker()
{
    return objectDialogEntries().merge;
}

void EditorObjectDialogRegistry::setLayerFrameFactory(LayerFrameFactory factory)
{
    objectDialogEntries().layerFrame = std::move(factory);
}

const EditorObjectDialogRegistry::LayerFrameFactory &EditorObjectDialogRegistry::layerFrameFactory()
{
    return objectDialogEntries().layerFrame;
}

void EditorObjectDialogRegistry::setDistortionDialog(DistortionRunner runner)
{
    objectDialogEntries().distortion = std::move(runner);
}

const EditorObjectDialogRegistry::DistortionRunner &EditorObjectDialogRegistry::distortionDialog()
{
    return objectDialogEntries().distortion;
}

bool EditorObjectDialogRegistry::hasDistortionDialog()
{
    return bool(objectDialogEntries().distortion);
}
