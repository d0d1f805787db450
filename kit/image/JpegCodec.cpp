/*
 * Reads and writes JPEG through libjpeg. inspect reads only the headers to get the size, the EXIF
 * orientation and whether the data is complete. decode fills a Format_RGB32 QImage and picks the
 * decoder's n/8 scale from the requested minimum size. encode compresses a 32-bit QImage into a
 * std::string. Each libjpeg call runs inside trapped(), where a fatal library error longjmps back
 * and becomes an Error carrying the trap's message. Decompressor reads its bytes in place for its
 * whole life, and encoding writes through StringDestination, whose callbacks grow and trim the
 * output string.
 */
#include "kit/image/JpegCodec.h"

#include "kit/image/ExifOrientation.h"
#include "kit/image/ImageError.h"
#include "kit/image/LargeBitmap.h"

#include <QImage>
#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <vector>

#include <jerror.h>
#include <jpeglib.h>

namespace kit {
namespace {

// Wraps an ImageError code in an Error of that domain; every failure below is built this way.
Error imageError(long code, std::string description)
{
    return Error {ImageError::domain, code, std::move(description)};
}

#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
// libjpeg writes pixels in this byte order so decoded rows can go straight into a Format_RGB32
// line. Its 0xffRRGGBB pixels sit in memory as B, G, R, X on little-endian machines and as X, R,
// G, B otherwise.
constexpr J_COLOR_SPACE qtPixelLayout = JCS_EXT_BGRX; // QImage::Format_RGB32 in memory
#else
constexpr J_COLOR_SPACE qtPixelLayout = JCS_EXT_XRGB;
#endif

// libjpeg reports fatal errors through error_exit, which must not return: it
// jumps back into trapped(). Warnings never stop decoding; data that ends
// early is remembered.
struct ErrorTrap {
    jpeg_error_mgr manager; // first member: libjpeg's err pointer points at the trap
    std::jmp_buf jump;
    // Filled by leaveOnError before it jumps, so callers can put libjpeg's own text into the
    // Error.
    char message[JMSG_LENGTH_MAX] = {};
    // Set by noteMessage when libjpeg warns that the data ended early. readHeader and decode turn
    // it into a CutShort error even when the libjpeg call itself returned normally.
    bool cutShort = false;
};

// Installed as error_exit. It formats libjpeg's message into the trap, then longjmps to the setjmp
// in trapped(), which then returns false. The cast holds because the manager is the trap's first
// member.
void leaveOnError(j_common_ptr info)
{
    auto* trap = reinterpret_cast<ErrorTrap*>(info->err);
    info->err->format_message(info, trap->message);
    std::longjmp(trap->jump, 1);
}

// Installed as emit_message. Negative levels are warnings, and only the premature-end warning is
// recorded; nothing is printed.
void noteMessage(j_common_ptr info, int level)
{
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF)
        reinterpret_cast<ErrorTrap*>(info->err)->cutShort = true;
}

// Starts from libjpeg's standard handlers and replaces two of them. The result goes into err
// before jpeg_create_* runs, so errors during creation also reach the trap.
jpeg_error_mgr* install(ErrorTrap& trap)
{
    jpeg_std_error(&trap.manager);
    trap.manager.error_exit = leaveOnError;
    trap.manager.emit_message = noteMessage;
    return &trap.manager;
}

// Runs one step of libjpeg work under the trap. The step must create nothing
// that needs destroying, since a fatal error jumps over its frames.
template <class Step>
bool trapped(ErrorTrap& trap, Step&& step)
{
    // setjmp returns 0 on the direct call and 1 when leaveOnError jumps back here.
    if (setjmp(trap.jump))
        return false;
    step();
    return true;
}

// Owns one decompress struct together with its trap. info.err points into this object, so a copy
// would point at the wrong trap; that is why copies are deleted.
struct Decompressor {
    ErrorTrap trap;
    jpeg_decompress_struct info {};
    bool created = false;

    explicit Decompressor(std::string_view bytes)
    {
        info.err = install(trap);
        // created stays false when creation fails, and readHeader then fails at once with the
        // trap's message.
        created = trapped(trap, [&] {
            jpeg_create_decompress(&info);
            jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()),
                         static_cast<unsigned long>(bytes.size()));
        });
    }
    ~Decompressor() { jpeg_destroy_decompress(&info); }
    Decompressor(const Decompressor&) = delete;
    Decompressor& operator=(const Decompressor&) = delete;

    // Reads everything up to the first scan; false with the reason in `failure`.
    bool readHeader(Error& failure, bool keepExif = false)
    {
        // Markers must be marked for saving before jpeg_read_header. APP1 (EXIF) markers are kept
        // up to 0xffff bytes so orientationOf can read them.
        bool read = created && trapped(trap, [&] {
            if (keepExif)
                jpeg_save_markers(&info, JPEG_APP0 + 1, 0xffff);
            jpeg_read_header(&info, TRUE);
        });
        // A header read that ran into the end of the data counts as a failure even though libjpeg
        // returned normally.
        if (read && !trap.cutShort)
            return true;
        failure = trap.cutShort ? imageError(ImageError::CutShort, "the JPEG data is cut short")
                                : imageError(ImageError::NotAPicture, std::string("not a readable JPEG picture: ") + trap.message);
        return false;
    }
};

// After the first scan header, an intact file has its end-of-image marker
// (FF D9; anything may follow it). Inside compressed data an FF byte is
// always followed by 00 or a restart marker, so the pair cannot occur there.
bool endMarkerFollows(std::string_view scans)
{
    // Walks backward from the end, so any bytes after the marker do not matter. It returns true at
    // the first FF D9 pair met from the end.
    for (size_t i = scans.size(); i >= 2; --i) {
        if (scans[i - 2] == '\xff' && scans[i - 1] == '\xd9')
            return true;
    }
    return false;
}

std::optional<ImageOrientation> orientationOf(const jpeg_decompress_struct& info)
{
    // The list holds only the APP1 markers saved by readHeader(…, true). The first one that yields
    // an orientation wins, and later ones are not read.
    for (jpeg_saved_marker_ptr marker = info.marker_list; marker; marker = marker->next) {
        if (marker->marker != JPEG_APP0 + 1)
            continue;
        auto found = exifOrientation(std::string_view(reinterpret_cast<const char*>(marker->data), marker->data_length));
        if (found)
            return found;
    }
    return std::nullopt;
}

// Output dimension of libjpeg's n/8 reduction.
int reduced(unsigned size, int eighths)
{
    // Rounds up: a 1001-pixel side at 1/8 gives (1001 × 1 + 7) / 8 = 126. The product is formed in
    // unsigned long.
    return static_cast<int>((static_cast<unsigned long>(size) * unsigned(eighths) + 7) / 8);
}

// Writes the compressed stream straight into a growing std::string.
struct StringDestination {
    jpeg_destination_mgr manager; // first member: libjpeg's dest pointer points here
    // The string being filled. Until finishWriting trims it, its size is the buffer offered to
    // libjpeg, not the number of bytes written.
    std::string* out;
};

StringDestination& destinationOf(j_compress_ptr info)
{
    return *reinterpret_cast<StringDestination*>(info->dest);
}

// Called by jpeg_start_compress; it offers the whole pre-sized string as the first buffer.
void startWriting(j_compress_ptr info) noexcept
{
    auto& d = destinationOf(info);
    d.manager.next_output_byte = reinterpret_cast<JOCTET*>(d.out->data());
    d.manager.free_in_buffer = d.out->size();
}

boolean growBuffer(j_compress_ptr info) noexcept
{
    // Called when the buffer is full; a failed allocation ends the process,
    // as it would anywhere else.
    auto& d = destinationOf(info);
    // Doubles the string and offers the new half. From 4096 bytes it grows to 8192, and writing
    // resumes at offset 4096 with 4096 bytes free. The pointer is recomputed from data() because
    // the resize may move the storage.
    const size_t used = d.out->size();
    d.out->resize(used * 2);
    d.manager.next_output_byte = reinterpret_cast<JOCTET*>(d.out->data() + used);
    d.manager.free_in_buffer = used;
    return TRUE;
}

void finishWriting(j_compress_ptr info) noexcept
{
    auto& d = destinationOf(info);
    // Called by jpeg_finish_compress. It drops the unused tail, so the string's size becomes
    // exactly the number of bytes written.
    d.out->resize(d.out->size() - d.manager.free_in_buffer);
}

} // namespace

bool JpegCodec::hasSignature(std::string_view bytes)
{
    return bytes.size() >= 3 && bytes.substr(0, 3) == "\xff\xd8\xff";
}

Expected<JpegCodec::Info> JpegCodec::inspect(std::string_view bytes, std::uint64_t maxPixels)
{
    if (!hasSignature(bytes))
        return imageError(ImageError::NotAPicture, "not a JPEG picture");
    // The memory source reads bytes in place, so they must stay valid until d is destroyed on
    // return.
    Decompressor d(bytes);
    Error failure;
    if (!d.readHeader(failure, true))
        return failure;

    Info info;
    info.width = static_cast<int>(d.info.image_width);
    info.height = static_cast<int>(d.info.image_height);
    // Multiplied in 64 bits, so 65535 × 65535 cannot overflow before it is compared with
    // maxPixels.
    const std::uint64_t pixels = std::uint64_t(d.info.image_width) * d.info.image_height;
    if (pixels > maxPixels) {
        return imageError(ImageError::TooManyPixels,
                          "the picture has " + std::to_string(info.width) + " × " + std::to_string(info.height)
                              + " pixels, more than the limit of " + std::to_string(maxPixels));
    }
    // Without an APP1 marker that yields an orientation, the picture is shown as stored.
    info.orientation = orientationOf(d.info).value_or(ImageOrientation::Up);

    // jpeg_mem_src reads straight from bytes. After the header, next_input_byte therefore marks
    // the offset where the first scan's data begins.
    const auto consumed = static_cast<size_t>(reinterpret_cast<const char*>(d.info.src->next_input_byte) - bytes.data());
    if (!endMarkerFollows(bytes.substr(consumed)))
        return imageError(ImageError::CutShort, "the JPEG data is cut short");
    return info;
}

Expected<QImage> JpegCodec::decode(std::string_view bytes, int minWidth, int minHeight)
{
    Decompressor d(bytes);
    Error failure;
    if (!d.readHeader(failure))
        return failure;

    // Steps down while the next smaller scale still meets both minimums. Example: 4000 × 3000
    // asked for at least 1000 × 750 stops at 2/8 and gives 1000 × 750, because 1/8 would give only
    // 500 × 375.
    int eighths = 8;
    while (eighths > 1 && reduced(d.info.image_width, eighths - 1) >= minWidth
           && reduced(d.info.image_height, eighths - 1) >= minHeight)
        --eighths;
    d.info.scale_num = static_cast<unsigned>(eighths);
    d.info.scale_denom = 8;
    // libjpeg cannot turn CMYK into RGB itself; those rows are converted below.
    const bool cmyk = d.info.jpeg_color_space == JCS_CMYK || d.info.jpeg_color_space == JCS_YCCK;
    // Other colour spaces decode straight into the bitmap's layout. CMYK comes out as four raw
    // samples per pixel.
    d.info.out_color_space = cmyk ? JCS_CMYK : qtPixelLayout;

    // jpeg_start_decompress fixes output_width and output_height from the chosen scale, so the
    // bitmap can only be sized after this call.
    if (!trapped(d.trap, [&] { jpeg_start_decompress(&d.info); }))
        return imageError(ImageError::Corrupt, std::string("cannot decode the JPEG picture: ") + d.trap.message);

    // largeBitmap gives a null image when allocation fails, and that is reported as too many
    // pixels.
    QImage out = largeBitmap(static_cast<int>(d.info.output_width), static_cast<int>(d.info.output_height), QImage::Format_RGB32);
    if (out.isNull())
        return imageError(ImageError::TooManyPixels, "not enough memory for the decoded picture");
    // Empty except for CMYK. In that case one row of four samples per pixel is reused for every
    // scanline.
    std::vector<JSAMPLE> cmykRow(cmyk ? size_t(d.info.output_width) * 4 : 0);

    // Worked out outside the trapped step, as is the vector above, so nothing with a destructor is
    // created inside it.
    uchar* const base = out.bits();
    const qsizetype stride = out.bytesPerLine();
    JSAMPLE* const cmykData = cmykRow.data();
    const bool read = trapped(d.trap, [&] {
        while (d.info.output_scanline < d.info.output_height) {
            const unsigned y = d.info.output_scanline;
            uchar* line = base + qsizetype(y) * stride;
            JSAMPROW row = cmyk ? cmykData : line;
            // Getting no line means the source had no more data. The loop stops, and the check
            // after the step reports the picture as cut short.
            if (jpeg_read_scanlines(&d.info, &row, 1) != 1)
                break;
            if (cmyk) {
                // Adobe writes CMYK inverted, and nearly every CMYK JPEG comes from there.
                auto* pixel = reinterpret_cast<QRgb*>(line);
                for (unsigned x = 0; x < d.info.output_width; ++x) {
                    const JSAMPLE* c = cmykData + x * 4;
                    // The samples are inverted, so 255 means no ink and each channel is scaled by
                    // K. For example, a C sample of 200 with K at 128 gives red 128 × 200 / 255 =
                    // 100.
                    const int k = c[3];
                    pixel[x] = qRgb(k * c[0] / 255, k * c[1] / 255, k * c[2] / 255);
                }
            }
        }
    });
    if (!read)
        return imageError(ImageError::Corrupt, std::string("cannot decode the JPEG picture: ") + d.trap.message);
    // Either the warning or unread lines mean the data ended early, and both give CutShort instead
    // of a partial picture.
    if (d.trap.cutShort || d.info.output_scanline < d.info.output_height)
        return imageError(ImageError::CutShort, "the JPEG data is cut short");
    return out;
}

Expected<std::string> JpegCodec::encode(const QImage& bitmap, double quality)
{
    if (bitmap.isNull())
        return imageError(ImageError::EncodingFailed, "no picture to encode");
    // Premultiplied pixels put transparent parts over black.
    const QImage source = (bitmap.format() == QImage::Format_RGB32 || bitmap.format() == QImage::Format_ARGB32_Premultiplied)
        ? bitmap
        : bitmap.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // convertToFormat gives a null image when it cannot allocate.
    if (source.isNull())
        return imageError(ImageError::EncodingFailed, "not enough memory to convert the picture");

    if (!(quality >= 0.0)) // also NaN
        quality = 0.0;
    quality = std::min(quality, 1.0);
    // Maps 0.0...1.0 onto libjpeg's 1...100: 0.85 gives 85, and 0.0 is raised to 1.
    const int libjpegQuality = std::max(1, static_cast<int>(std::lround(quality * 100)));

    std::string out;
    // Room for about a byte per pixel at the highest qualities; grows as needed.
    const size_t pixels = size_t(source.width()) * size_t(source.height());
    // At least 4096 bytes, so growBuffer always has a non-zero size to double. A 2000 × 1000
    // picture starts at 2,000,000 bytes from quality 0.9 and at 500,000 below it.
    out.resize(std::max<size_t>(4096, quality >= 0.9 ? pixels : pixels / 4));
    // Must stay alive until jpeg_finish_compress, since info.dest points into it.
    StringDestination destination {};
    destination.out = &out;
    destination.manager.init_destination = startWriting;
    destination.manager.empty_output_buffer = growBuffer;
    destination.manager.term_destination = finishWriting;

    ErrorTrap trap;
    jpeg_compress_struct info {};
    info.err = install(trap);
    // Destroys the compress struct on every return once creation has succeeded. It is declared
    // after info, so it is destroyed before info goes away.
    struct Destroy {
        jpeg_compress_struct& info;
        bool created = false;
        ~Destroy()
        {
            if (created)
                jpeg_destroy_compress(&info);
        }
    } destroy {info};

    destroy.created = trapped(trap, [&] { jpeg_create_compress(&info); });
    if (!destroy.created)
        return imageError(ImageError::EncodingFailed, std::string("cannot encode JPEG: ") + trap.message);
    info.dest = &destination.manager;
    info.image_width = static_cast<JDIMENSION>(source.width());
    info.image_height = static_cast<JDIMENSION>(source.height());
    // Four input components in Qt's layout: libjpeg ignores the X byte, which here holds alpha or
    // 0xff.
    info.input_components = 4;
    info.in_color_space = qtPixelLayout;

    const uchar* const base = source.constBits();
    const qsizetype stride = source.bytesPerLine();
    const bool written = trapped(trap, [&] {
        // jpeg_set_defaults reads in_color_space, so it must follow the fields set above. It must
        // also come before the quality and sampling changes, which it would otherwise overwrite.
        jpeg_set_defaults(&info);
        jpeg_set_quality(&info, libjpegQuality, TRUE);
        if (quality >= 0.9) {
            // No chroma subsampling at the top qualities: colour edges stay sharp.
            info.comp_info[0].h_samp_factor = 1;
            // With the first component at 1 × 1 like the others, every component is sampled at the
            // same resolution.
            info.comp_info[0].v_samp_factor = 1;
        }
        jpeg_start_compress(&info, TRUE);
        while (info.next_scanline < info.image_height) {
            // libjpeg's row type is non-const; the pointer addresses row next_scanline of the
            // source through its stride.
            auto row = const_cast<JSAMPROW>(base + qsizetype(info.next_scanline) * stride);
            jpeg_write_scanlines(&info, &row, 1);
        }
        jpeg_finish_compress(&info);
    });
    if (!written)
        return imageError(ImageError::EncodingFailed, std::string("cannot encode JPEG: ") + trap.message);
    // Gives back spare room only when the capacity exceeds the size by more than half. With a
    // capacity of 4096, 3000 written bytes are kept as they are (the limit is 4500), while 2000
    // are shrunk (the limit is 3000).
    if (out.capacity() > out.size() + out.size() / 2)
        out.shrink_to_fit();
    return out;
}

} // namespace kit
