// Editor projects: the bytes are written to a file, read as a project container and
// taken apart as the editor does when it opens one (the project map, the listed
// pictures, the metadata of "meta.jpg").
#include "ProjectFuzz.h"

#include "EditorProjectFile.h"

LV_FUZZ_INITIALIZE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ProjectReader reader;
    if (!LvFuzz::loadArchive(reader, data, size, "editorproject"))
        return 0;
    EditorProjectFile::Content content;
    if (EditorProjectFile::read(reader, content))
        EditorProjectFile::thumbnail(content.images.last());
    return 0;
}
