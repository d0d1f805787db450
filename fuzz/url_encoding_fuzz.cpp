// Extended::URLEncodedString, which the application uses to put the picture's
// Base64 text into the request body: its output is plain (letters, digits and
// "%XX" escapes with upper-case digits), appending gives the same text, and
// the service's percent-decoding and form reading give back the exact bytes.
// The signing stages' encoder is held to the same round trip.

#include "fuzz/FuzzCheck.h"
#include "recognition/BceSigning.h"
#include "recognition/StringExtended.h"
#include "service/FormBody.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

bool isAlphanumeric(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

bool isUpperHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string encoded = Extended::URLEncodedString(text);

    size_t kept = 0;
    for (char c : text)
        kept += isAlphanumeric(c);
    FUZZ_CHECK(encoded.size() == kept + 3 * (size - kept));
    for (size_t i = 0; i < encoded.size(); ++i) {
        if (encoded[i] == '%') {
            FUZZ_CHECK(i + 2 < encoded.size() && isUpperHex(encoded[i + 1]) && isUpperHex(encoded[i + 2]));
            i += 2;
        } else {
            FUZZ_CHECK(isAlphanumeric(encoded[i]));
        }
    }

    std::string appended = "image=";
    Extended::appendURLEncoded(appended, text);
    FUZZ_CHECK(appended == "image=" + encoded);

    for (bool plusAsSpace : {false, true}) {
        const std::optional<std::string> decoded = ocrd::FormBody::percentDecode(encoded, plusAsSpace);
        FUZZ_CHECK(decoded && *decoded == text);
    }
    const std::optional<ocrd::FormBody> form = ocrd::FormBody::parse(appended);
    FUZZ_CHECK(form);
    const std::optional<std::string_view> image = form->value("image");
    FUZZ_CHECK(image && *image == text);

    for (bool keepSlash : {false, true}) {
        const std::string uri = bce::uriEncode(text, keepSlash);
        const std::optional<std::string> decoded = ocrd::FormBody::percentDecode(uri, false);
        FUZZ_CHECK(decoded && *decoded == text);
    }
    return 0;
}
