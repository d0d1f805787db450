// The service's reading of the "authorization" value and the check of a
// request around it. The input is text in lines:
//
//   authorization value
//   host header value
//   path
//   method
//   further headers, one "name:value" a line
//
// Every request is verified as sent; then, when the value has the right
// shape, it is signed again the way a client signs it (the known key, the
// request's own signed headers) and must verify at its own timestamp and be
// refused as expired just after its validity period.

#include "fuzz/FuzzCheck.h"
#include "kit/DateFormatter.h"
#include "recognition/BceSigning.h"
#include "service/AccessKeys.h"
#include "service/RequestVerifier.h"
#include "service/SignedRequest.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace {

constexpr std::string_view knownId = "5f1e6b2a9c0d4e8f7a3b2c1d0e9f8a7b";
constexpr std::string_view knownSecret = "00000000000000000000000000000001";

std::vector<std::string_view> linesOf(std::string_view text)
{
    std::vector<std::string_view> lines;
    for (size_t start = 0; start <= text.size();) {
        size_t end = std::min(text.find('\n', start), text.size());
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

const ocrd::RequestVerifier& verifier()
{
    static const ocrd::RequestVerifier instance = [] {
        std::string keys = "{\"keys\": [{\"access_key_id\": \"" + std::string(knownId) + "\", \"secret_access_key\": \""
            + std::string(knownSecret) + "\"}]}";
        auto loaded = ocrd::AccessKeys::fromJSON(keys);
        FUZZ_CHECK(std::holds_alternative<ocrd::AccessKeys>(loaded));
        return ocrd::RequestVerifier(std::make_shared<const ocrd::AccessKeys>(std::get<ocrd::AccessKeys>(loaded)));
    }();
    return instance;
}

std::string outcome(const std::variant<std::string, ocrd::ServiceError>& result)
{
    if (const auto* error = std::get_if<ocrd::ServiceError>(&result)) {
        FUZZ_CHECK(error->status == 401);
        FUZZ_CHECK(!error->message.empty());
        return error->message;
    }
    FUZZ_CHECK(std::get<std::string>(result) == knownId);
    return {};
}

void setAuthorization(ocrd::SignedRequest& request, const std::string& value)
{
    for (auto& [name, headerValue] : request.headers)
        if (name == "authorization") {
            headerValue = value;
            return;
        }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<std::string_view> lines = linesOf(std::string_view(reinterpret_cast<const char*>(data), size));
    auto line = [&](size_t i) { return i < lines.size() ? std::string(lines[i]) : std::string(); };

    ocrd::SignedRequest request;
    request.headers.emplace_back("authorization", line(0));
    request.headers.emplace_back("host", line(1));
    request.path = line(2);
    request.method = line(3);
    for (size_t i = 4; i < lines.size(); ++i) {
        size_t colon = lines[i].find(':');
        request.headers.emplace_back(std::string(lines[i].substr(0, colon)),
                                     colon == std::string_view::npos ? std::string() : std::string(lines[i].substr(colon + 1)));
    }

    const std::optional<bce::Authorization> auth = bce::parseAuthorization(line(0));
    const std::optional<kit::Clock::time_point> timestamp =
        auth ? kit::parseUTCDate(auth->timestamp, bce::timestampPattern) : std::nullopt;

    // As sent, at fixed moments (the clock's ends among them) and at the
    // request's own moment.
    for (kit::Clock::time_point now : {kit::Clock::time_point {}, kit::Clock::time_point::min(), kit::Clock::time_point::max()})
        outcome(verifier().verify(request, now));
    if (timestamp)
        outcome(verifier().verify(request, *timestamp));
    if (!auth) {
        FUZZ_CHECK(outcome(verifier().verify(request, kit::Clock::now())) == "authorization malformed");
        return 0;
    }

    // The value's shape, and its fields written back read the same.
    FUZZ_CHECK(!auth->accessKeyId.empty() && !auth->timestamp.empty() && !auth->signedHeaders.empty());
    FUZZ_CHECK(auth->signature.size() == 64);
    FUZZ_CHECK(!auth->expirationSeconds.empty() && auth->expirationSeconds.size() <= 9);
    const std::optional<bce::Authorization> reread = bce::parseAuthorization(bce::formatAuthorization(*auth));
    FUZZ_CHECK(reread && reread->accessKeyId == auth->accessKeyId && reread->timestamp == auth->timestamp
               && reread->expirationSeconds == auth->expirationSeconds && reread->signedHeaders == auth->signedHeaders
               && reread->signature == auth->signature);

    if (!timestamp)
        return 0;
    const kit::Clock::time_point sentAt = timestamp.value_or(kit::Clock::time_point {});
    // A value that signs itself cannot be signed.
    const auto& names = auth->signedHeaders;
    if (std::find(names.begin(), names.end(), "authorization") != names.end())
        return 0;

    // Signed again by the client's stages with the known key.
    bce::Authorization signedAuth = *auth;
    signedAuth.accessKeyId = std::string(knownId);
    std::vector<std::pair<std::string, std::string>> signedHeaders;
    bool complete = true;
    for (const std::string& name : names) {
        std::optional<std::string> value = request.header(name);
        if (!value) {
            complete = false;
            break;
        }
        signedHeaders.emplace_back(name, *value);
    }
    if (!complete)
        return 0;
    const std::string canonical = bce::canonicalRequest(request.method, request.path,
                                                        bce::canonicalQueryString(request.query),
                                                        bce::canonicalHeaders(signedHeaders));
    signedAuth.signature = bce::signature(bce::signingKey(knownSecret, signedAuth.prefix()), canonical);
    setAuthorization(request, bce::formatAuthorization(signedAuth));

    FUZZ_CHECK(outcome(verifier().verify(request, sentAt)).empty());
    // Expired a second after its validity period, where the clock reaches that far.
    const std::chrono::seconds validity {std::stol(auth->expirationSeconds)};
    if (sentAt < kit::Clock::time_point::max() - validity - std::chrono::seconds(1))
        FUZZ_CHECK(outcome(verifier().verify(request, sentAt + validity + std::chrono::seconds(1))) == "request expired");
    return 0;
}
