#pragma once

// libjpeg adapters over Qt's I/O devices and ICC profiles in APP2 markers. Only
// the JPEG code includes this header: it pulls in jpeglib.h.

#include <QtGlobal>

#include <cstdio>

#include <jpeglib.h>

class QBuffer;
class QIODevice;

namespace IMG {

// Source manager over a QIODevice; the libjpeg record comes first so that the
// decompressor's source pointer is this object. In-memory buffers are handed to
// libjpeg whole.
struct my_jpeg_source_mgr
{
    explicit my_jpeg_source_mgr(QIODevice *device);

    jpeg_source_mgr pub;
    QIODevice *device;
    JOCTET buffer[4096];
    QBuffer *memDevice; // the device when it is a QBuffer, else null
    bool fakeEnd;       // the buffer holds the end marker made up at the end of the data
};

// Destination manager over a QIODevice, writing in 4096-byte pieces.
struct my_jpeg_destination_mgr
{
    explicit my_jpeg_destination_mgr(QIODevice *device);

    jpeg_destination_mgr pub;
    QIODevice *device;
    JOCTET buffer[4096];
};

} // namespace IMG

// Reading the data of the marker a marker processor was called for, through the
// decompressor's source: its length (after the two length bytes; below 0 for a
// length that does not even count itself, which libjpeg takes as no data), the next
// count bytes of it, and count bytes passed over.
long jpeg_marker_data_length(j_decompress_ptr cinfo);
void jpeg_marker_read_bytes(j_decompress_ptr cinfo, JOCTET *out, size_t count);
void jpeg_marker_skip_bytes(j_decompress_ptr cinfo, long count);

// Keeps the APP2 markers that are ICC chunks, at most the chunks of one profile,
// outside the decompressor's memory limit (max_memory_to_use is raised by what they
// take); call before jpeg_read_header.
void jpeg_icc_setup_read_profile(j_decompress_ptr cinfo);
// Joins the ICC profile from the kept APP2 markers into a malloc'ed buffer that
// the caller frees; false (and nothing allocated) when there is no whole profile.
bool jpeg_icc_read_profile(j_decompress_ptr cinfo, JOCTET **data, unsigned int *length);
// Writes a profile as APP2 markers; call after jpeg_start_compress, before the
// image data.
void jpeg_icc_write_profile(j_compress_ptr cinfo, const JOCTET *data, unsigned int length);
