// Editor projects: the bytes are written to a file, read as a project container and
// taken apart as the editor does when it opens one (the project map, the listed
// pictures, the metadata picture).
#include "ProjectFuzz.h"

#include "EditorProjectFile.h"

#include <QDir>
#include <QFile>

#include <unistd.h>

LV_FUZZ_INITIALIZE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QString path =
        QDir::tempPath() + QStringLiteral("/fuzz-editorproject-%1.lvqprj").arg(qint64(::getpid()));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    ProjectReader reader;
    QString error;
    if (!reader.loadSync(path, error))
        return 0;
    EditorProjectFile::Content content;
    if (EditorProjectFile::read(reader, content))
        EditorProjectFile::thumbnail(content.images.last());
    return 0;
}
