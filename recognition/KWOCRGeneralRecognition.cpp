/*
 * Sends one picture's Base64 text to the recognition service as a signed form POST and handles the
 * reply. recognizeByImageBase64Encoding takes the timestamp once and uses it in both the
 * x-bce-date header and generateAuthorization, so the two agree. handleAnswer runs on the
 * session's thread: it logs the reply, writes a JSON answer to a result file named by local time,
 * then calls the callback once.
 */
#include "recognition/KWOCRGeneralRecognition.h"

#include "archive/KWCachedSandbox.h"
#include "kit/DateFormatter.h"
#include "kit/JSONSerialization.h"
#include "kit/Log.h"
#include "kit/Settings.h"
#include "kit/URLSession.h"
#include "kit/URLSessionError.h"
#include "recognition/BceSigning.h"
#include "recognition/DateCustom.h"
#include "recognition/StringExtended.h"

namespace {

constexpr const char* schemeVersion = "1";
constexpr const char* validitySeconds = "1800";
constexpr const char* signedHeaders = "host";

// Rejects bad lead bytes, truncated sequences, stray continuation bytes, overlong forms, code
// points above U+10FFFF and surrogates, so that only valid text reaches the log.
bool isUTF8(std::string_view bytes)
{
    size_t i = 0;
    while (i < bytes.size()) {
        auto byte = [&](size_t at) { return static_cast<unsigned char>(bytes[at]); };
        unsigned char lead = byte(i);
        // The lead byte's high bits give the length: 0xxxxxxx gives 1, 110xxxxx gives 2, 1110xxxx
        // gives 3 and 11110xxx gives 4. A continuation byte, or 0xF8 and above, gives 0.
        size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xe ? 3 : (lead >> 3) == 0x1e ? 4 : 0;
        if (length == 0 || i + length > bytes.size())
            return false;
        // 0x7f >> length masks the payload bits of the lead byte: length 2 gives 0x1f, length 3
        // gives 0x0f and length 4 gives 0x07.
        unsigned long codePoint = length == 1 ? lead : lead & (0x7f >> length);
        for (size_t k = 1; k < length; ++k) {
            if ((byte(i + k) & 0xc0) != 0x80)
                return false;
            codePoint = (codePoint << 6) | (byte(i + k) & 0x3f);
        }
        // These are the smallest code points each length may encode. For example, C0 80 decodes to
        // 0, which is below 0x80, so that overlong form is rejected.
        static constexpr unsigned long smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (codePoint < smallest[length] || codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff))
            return false;
        i += length;
    }
    return true;
}

// What happens when the answer (or the transport error) arrives, on the
// session's thread.
void handleAnswer(const std::optional<std::string>& data, const std::optional<kit::Error>& error,
                  const KWOCRGeneralRecognition::Callback& callback)
{
    if (error)
        kit::log("error=" + error->describe());

    // Missing data, or data that is not JSON, leaves json empty, and this also skips the result
    // file.
    std::optional<nlohmann::json> json;
    if (data)
        json = kit::JSONSerialization::JSONObjectWithData(*data);
    std::string line = "Result = " + kit::JSONSerialization::describe(json) + " ";
    // The raw bytes are appended only when they are valid UTF-8, so a binary reply is logged as
    // (null).
    line.append(data && isUTF8(*data) ? std::string_view(*data) : std::string_view("(null)"));
    kit::log(line);

    // A transport error wins. Otherwise the outcome stays empty unless writing the JSON answer
    // fails.
    std::optional<kit::Error> outcome = error;
    if (!error && json) {
        // Named after the moment the answer is handled, not when it was asked for.
        const std::string fileName = kit::formatDate(kit::Clock::now(), "yyyy_MM_dd_HH_mm_ss", kit::TimeZone::Local);
        if (!KWCachedSandbox().writeData(*data, fileName))
            outcome = KWOCRGeneralRecognition::notKeptError();
    }
    if (callback)
        callback(outcome);
}

} // namespace

KWOCRGeneralRecognition& KWOCRGeneralRecognition::shared()
{
    static KWOCRGeneralRecognition instance;
    return instance;
}

void KWOCRGeneralRecognition::recognizeByImageBase64Encoding(const std::string& base64, Callback callback)
{
    const std::string utcDate = custom::getUTCDate();
    const auto settings = kit::Settings::current();
    const std::string address = std::string("http://") + settings->host + path;

    // Holds the callback until the answer has been handled.
    auto completion = [callback = std::move(callback)](std::optional<std::string> data,
                                                       std::optional<kit::HTTPURLResponse>,
                                                       std::optional<kit::Error> error) {
        handleAnswer(data, error, callback);
    };

    const auto url = kit::URL::fromString(address);
    if (!url) {
        // Settings are checked at start, so this is a host that slipped past;
        // it ends like a transport failure, on the session's thread.
        kit::URLSession::shared().addOperation([completion, address] {
            completion(std::nullopt, std::nullopt,
                       kit::Error {kit::URLError::domain, kit::URLError::BadURL, "bad URL (" + address + ")"});
        });
        return;
    }

    kit::URLRequest request(*url);
    request.setHTTPMethod("POST");
    // The Base64 text can run to megabytes: encode it straight into the body.
    std::string body = "image=";
    Extended::appendURLEncoded(body, base64);
    request.setHTTPBody(std::move(body));
    request.addValue("*/*", "accept");
    request.addValue(settings->host, "host");
    request.addValue(utcDate, "x-bce-date");
    request.addValue("application/x-www-form-urlencoded;", "content-type");
    // This is signed with the same utcDate that is sent in x-bce-date.
    request.addValue(generateAuthorization(*url, utcDate), "authorization");

    kit::URLSession::shared().dataTask(std::move(request), std::move(completion))->resume();
}

kit::Error KWOCRGeneralRecognition::notKeptError()
{
    return kit::Error {"NSCocoaErrorDomain", 512, "the answer arrived but could not be kept as a result file"};
}

std::string KWOCRGeneralRecognition::generateAuthorization(const kit::URL& url, const std::string& utcDate) const
{
    auto settings = kit::Settings::current();
    // The prefix fixes the access key, the timestamp and the 1800-second validity. The signing key
    // is the hex HMAC of that prefix under the secret.
    const std::string prefix = bce::authStringPrefix(settings->accessKeyId, utcDate, validitySeconds);
    const std::string key = bce::signingKey(settings->secretAccessKey, prefix);
    // Only the host header is signed, and the request has no query string.
    const std::string canonicalHeaders = "host:" + url.host();
    // The canonical request has four lines: POST, the URL path, an empty query line, and
    // host:<name>, which is the only header that is signed.
    const std::string canonicalRequest = "POST\n" + url.path() + "\n\n" + canonicalHeaders;
    const std::string signature = bce::signature(key, canonicalRequest);
    // The result has the shape parseAuthorization reads: version, key ID, timestamp, validity, the
    // signed header name, and the signature.
    return std::string("bce-auth-v") + schemeVersion + "/" + settings->accessKeyId + "/" + utcDate + "/"
        + validitySeconds + "/" + signedHeaders + "/" + signature;
}
