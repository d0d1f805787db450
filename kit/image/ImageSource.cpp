/*
 * Decodes the stored bytes on demand: JPEG can decode to a reduced size, while PNG always decodes
 * at full size.
 */
#include "kit/image/ImageSource.h"

#include "kit/image/JpegCodec.h"
#include "kit/image/PngCodec.h"

namespace kit {

Expected<QImage> EncodedImageSource::pixels(int minWidth, int minHeight) const
{
    if (m_format == Format::JPEG)
        return JpegCodec::decode(m_bytes, minWidth, minHeight);
    return PngCodec::decode(m_bytes);
}

} // namespace kit
