// The service's picture decoder on arbitrary bytes, with a pixel limit small
// enough that every accepted picture decodes quickly. A picture is decoded
// only when its header passed inspection, and comes out in a form the
// engine takes: within the limit, 1, 8 or 32 bits, no colormap.

#include "fuzz/FuzzCheck.h"
#include "service/Picture.h"
#include "service/PictureDecoder.h"

#include <leptonica/allheaders.h>

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <variant>

namespace {

constexpr std::uint64_t maxPixels = 1 << 20;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Leptonica's complaints about broken files would drown the fuzzer's output.
    static const int quiet = (setMsgSeverity(L_SEVERITY_NONE), 0);
    (void)quiet;

    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const ocrd::PictureDecoder decoder(maxPixels);

    const std::optional<ocrd::ServiceError> refusal = decoder.inspect(bytes);
    if (refusal)
        FUZZ_CHECK(refusal->status == 400 || refusal->status == 413);

    const std::variant<ocrd::Picture, ocrd::ServiceError> result = decoder.decode(bytes);
    if (const auto* error = std::get_if<ocrd::ServiceError>(&result)) {
        FUZZ_CHECK(error->status == 400 || error->status == 413);
        // A refused header is refused the same way when decoding.
        if (refusal)
            FUZZ_CHECK(error->status == refusal->status && error->message == refusal->message);
        return 0;
    }
    FUZZ_CHECK(!refusal);
    const ocrd::Picture& picture = std::get<ocrd::Picture>(result);
    FUZZ_CHECK(picture.pix() != nullptr);
    FUZZ_CHECK(picture.width() > 0 && picture.height() > 0);
    FUZZ_CHECK(static_cast<std::uint64_t>(picture.width()) * static_cast<std::uint64_t>(picture.height()) <= maxPixels);
    const int depth = pixGetDepth(picture.pix());
    FUZZ_CHECK(depth == 1 || depth == 8 || depth == 32);
    FUZZ_CHECK(pixGetColormap(picture.pix()) == nullptr);
    return 0;
}
