// The container check that camera raw files pass before the raw developer sees them
// (ISO media boxes, Phase One directories and calibration blocks) and what the boxes of
// a CR3 give (preview, size, camera, capture time), on data of any content, in memory
// and as a file. The input is the file.
#include "FuzzSupport.h"

#include "IMGRawContainer.h"

#include <QBuffer>

#include <cstdlib>

LV_FUZZ_INITIALIZE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 4 * 1024 * 1024)
        return 0;
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size));
    const bool sound = IMG::RawContainer::isSoundData(bytes);
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return 0;
    const IMG::RawContainer::CanonBoxes boxes = IMG::RawContainer::canonBoxes(&buffer);
    const QByteArray &preview = boxes.preview;
    // A preview starts as a JPEG and lies inside; a size has both sides set or
    // neither; texts are short. Boxes of a container the check refuses still give
    // what lies inside their parents.
    if (!preview.isEmpty() && (!preview.startsWith("\xFF\xD8\xFF") || preview.size() > bytes.size()))
        std::abort();
    if ((boxes.size.width() > 0) != (boxes.size.height() > 0) || boxes.size.width() < 0 || boxes.size.height() < 0)
        std::abort();
    if (boxes.make.size() > 256 || boxes.model.size() > 256 || boxes.dateTime.size() > 256)
        std::abort();
    const QString path = LvFuzz::writeInputFile(bytes, "cr3");
    if (!path.isEmpty() && IMG::RawContainer::isSoundFile(path) != sound)
        std::abort();
    return 0;
}
