// OBJ meshes on untrusted bytes: the mesh reader keeps only faces whose corners
// lie in the file's data, gives faces without normals a normal of their own, and
// refuses meshes beyond the 16-bit indices. No GL context is needed to read.
#include "FuzzSupport.h"

#include "Filter3dEngine.h"

#include <cstdlib>

LV_FUZZ_INITIALIZE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 256 * 1024)
        return 0;
    Filter3dEngine::GeometryEngine geometry(nullptr);
    geometry.initObjectGeometryFromData(
        QByteArray(reinterpret_cast<const char *>(data), int(size)), QVector3D(0.5f, -1, 2));
    const int vertices = geometry.vertices().size() / 8;
    if (geometry.vertices().size() % 8 != 0 || vertices > Filter3dEngine::GeometryEngine::kMaxVertices)
        std::abort();
    for (quint16 index : geometry.indices())
        if (index >= vertices)
            std::abort();
    if (geometry.indices().size() % 3 != 0)
        std::abort();
    return 0;
}
