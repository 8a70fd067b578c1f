// The items of a HEIF file as the system reader decodes its HEVC pictures itself:
// the primary image made out of the meta box (one coded picture or a grid of them,
// their configurations, locations, turns and colours) and the data of each coded
// picture read; with bit 0 of the first byte, the file read through the reader into
// a small box too (libheif opens it, libde265 decodes the pictures). A repeated slice
// (FuzzStream.h) makes a long file: many tiles, long data, a meta box beyond its bound.
#include "FuzzStream.h"

#include "IMGHeifItems.h"
#include "IMGSys.h"

#include <QFile>

LV_FUZZ_INITIALIZE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    LvFuzz::Stream input;
    if (!input.take(data, size, 1024 * 1024))
        return 0;
    IMG::HeifItems::Picture picture;
    if (IMG::HeifItems::primary(*input.device(), &picture)) {
        qint64 read = 0;
        for (const IMG::HeifItems::Coded &coded : picture.coded) {
            read += IMG::HeifItems::data(*input.device(), picture, coded).size();
            if (read > LvFuzz::kMaxStreamBytes)
                break;
        }
    }
    if (input.control() & 1) {
        const QString path = LvFuzz::writeInputFile(input.bytes(), "heic");
        if (path.isEmpty())
            return 0;
        IMG::Sys::readFile(path, QSize(64, 64), 0, nullptr, nullptr);
        QFile::remove(path);
    }
    return 0;
}
