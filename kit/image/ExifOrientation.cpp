/*
 * Finds the orientation entry in the first image directory of a TIFF-structured EXIF block.
 * TiffReader reads 16- and 32-bit values in the byte order named by the "MM" or "II" mark, giving
 * nullopt instead of reading past the end. exifOrientation strips an optional Exif header, checks
 * the TIFF header and directory offset, then scans the directory's 12-byte entries in order.
 */
#include "kit/image/ExifOrientation.h"

#include <cstdint>

namespace kit {
namespace {

class TiffReader {
public:
    TiffReader(std::string_view data, bool bigEndian) : m_data(data), m_bigEndian(bigEndian) { }

    std::optional<std::uint32_t> u16(size_t offset) const
    {
        // Written as a subtraction so an offset near the size limit cannot wrap around when 2 is
        // added.
        if (offset > m_data.size() || m_data.size() - offset < 2)
            return std::nullopt;
        std::uint32_t a = byte(offset), b = byte(offset + 1);
        return m_bigEndian ? (a << 8 | b) : (b << 8 | a);
    }

    std::optional<std::uint32_t> u32(size_t offset) const
    {
        // Two u16 reads whose halves swap with the byte order; either one past the end fails the
        // whole value.
        auto high = u16(offset + (m_bigEndian ? 0 : 2));
        auto low = u16(offset + (m_bigEndian ? 2 : 0));
        if (!high || !low)
            return std::nullopt;
        return *high << 16 | *low;
    }

private:
    std::uint32_t byte(size_t offset) const { return static_cast<unsigned char>(m_data[offset]); }

    std::string_view m_data;
    bool m_bigEndian;
};

constexpr std::uint32_t orientationTag = 0x0112;
constexpr std::uint32_t typeShort = 3;

} // namespace

std::optional<ImageOrientation> exifOrientation(std::string_view exif)
{
    constexpr std::string_view exifHeader("Exif\0\0", 6);
    if (exif.substr(0, exifHeader.size()) == exifHeader)
        exif.remove_prefix(exifHeader.size());

    bool bigEndian;
    if (exif.substr(0, 2) == "MM")
        bigEndian = true;
    else if (exif.substr(0, 2) == "II")
        bigEndian = false;
    else
        return std::nullopt;

    TiffReader tiff(exif, bigEndian);
    auto magic = tiff.u16(2);
    auto directory = tiff.u32(4);
    // The header holds 42 after the byte-order mark, then the first directory's offset counted
    // from the mark.
    if (!magic || *magic != 42 || !directory)
        return std::nullopt;
    auto count = tiff.u16(*directory);
    if (!count)
        return std::nullopt;
    for (std::uint32_t i = 0; i < *count; ++i) {
        // Entries follow the 2-byte count at 12 bytes each: the second entry of a directory at
        // offset 8 starts at 8 + 2 + 12 = 22.
        const size_t entry = size_t(*directory) + 2 + size_t(i) * 12;
        auto tag = tiff.u16(entry);
        // A directory cut short ends the search with nullopt instead of skipping its remaining
        // entries.
        if (!tag)
            return std::nullopt;
        if (*tag != orientationTag)
            continue;
        auto type = tiff.u16(entry + 2);
        auto values = tiff.u32(entry + 4);
        auto value = tiff.u16(entry + 8); // a single SHORT sits in the first half of the value field
        // An orientation entry of any other type or count gives nullopt rather than a further
        // search; imageOrientationFromExif judges the value itself.
        if (!type || *type != typeShort || !values || *values != 1 || !value)
            return std::nullopt;
        return imageOrientationFromExif(*value);
    }
    return std::nullopt;
}

} // namespace kit
