#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The version-1 request signing scheme in its general form, in pure stages:
// canonical request, signing key, signature, header value. The client signs
// one fixed form of it; the service verifies any request signed by it.
namespace bce {

inline constexpr std::string_view timestampPattern = "yyyy-MM-dd'T'HH:mm:ss'Z'";

// Percent-encodes every byte except the unreserved characters of RFC 3986
// (A-Z a-z 0-9 - . _ ~), with upper-case hexadecimal digits. With keepSlash,
// "/" is kept too.
std::string uriEncode(std::string_view text, bool keepSlash = false);

// "bce-auth-v1/{accessKeyId}/{timestamp}/{expirationSeconds}".
std::string authStringPrefix(std::string_view accessKeyId, std::string_view timestamp,
                             std::string_view expirationSeconds);

// The path with each segment encoded and "/" kept.
std::string canonicalURI(std::string_view path);

// Decoded query parameters, each "key=value" encoded, sorted and joined by "&".
std::string canonicalQueryString(std::vector<std::pair<std::string, std::string>> parameters);

// Each header "name:value" with the name lower-case and the trimmed value
// encoded, sorted and joined by "\n".
std::string canonicalHeaders(const std::vector<std::pair<std::string, std::string>>& headers);

// The four lines joined by "\n": method, canonical URI, canonical query, canonical headers.
std::string canonicalRequest(std::string_view method, std::string_view path,
                             std::string_view canonicalQuery, std::string_view canonicalHeaders);

// Hex HMAC-SHA256 keyed with the secret over the auth-string prefix.
std::string signingKey(std::string_view secretAccessKey, std::string_view prefix);

// Hex HMAC-SHA256 keyed with the hex signing key text over the canonical request.
std::string signature(std::string_view signingKeyHex, std::string_view canonicalRequest);

// The six fields of an "authorization" value.
struct Authorization {
    std::string accessKeyId;
    std::string timestamp;
    std::string expirationSeconds;
    std::vector<std::string> signedHeaders; // lower-case names
    std::string signature;

    std::string prefix() const { return authStringPrefix(accessKeyId, timestamp, expirationSeconds); }
};

// Reads "bce-auth-v1/{id}/{timestamp}/{seconds}/{h1;h2…}/{signature}"; nullopt
// when the value does not have that shape (six fields, version 1, a decimal
// expiration, at least one signed header, 64 lowercase hex signature).
std::optional<Authorization> parseAuthorization(std::string_view value);

// Joins the six fields back into a header value.
std::string formatAuthorization(const Authorization& authorization);

} // namespace bce
