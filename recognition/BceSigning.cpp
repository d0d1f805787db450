/*
 * Builds the pieces of a bce-auth-v1 request signature: percent-encoding, the canonical URI, query
 * string and header block, the canonical request joining them, and two HMAC steps through
 * KWCommonCryption. parseAuthorization and formatAuthorization convert between an Authorization
 * value and its slash-separated text. The functions share no state; each returns a new string from
 * its inputs.
 */
#include "recognition/BceSigning.h"

#include "kit/Text.h"
#include "recognition/KWCommonCryption.h"

#include <algorithm>
#include <cctype>

namespace bce {
namespace {

bool isUnreserved(unsigned char c)
{
    // The unreserved set of RFC 3986; every other byte is percent-encoded.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.'
        || c == '_' || c == '~';
}

std::vector<std::string_view> split(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    // Empty parts are kept: "a//b" gives three parts with an empty middle, and an empty text gives
    // one empty part.
    for (size_t start = 0;;) {
        size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string_view::npos ? text.npos : end - start));
        if (end == std::string_view::npos)
            return parts;
        start = end + 1;
    }
}

bool isLowerHex(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

std::string toLower(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

} // namespace

std::string uriEncode(std::string_view text, bool keepSlash)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    // Each byte is encoded alone, so a multi-byte UTF-8 character becomes several %XX groups. A
    // space, 0x20, gives hex[2] and hex[0], that is %20; a slash gives %2F unless keepSlash.
    for (unsigned char c : text) {
        if (isUnreserved(c) || (keepSlash && c == '/')) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0x0f];
        }
    }
    return out;
}

std::string authStringPrefix(std::string_view accessKeyId, std::string_view timestamp, std::string_view expirationSeconds)
{
    std::string prefix = "bce-auth-v1/";
    prefix.append(accessKeyId).append("/").append(timestamp).append("/").append(expirationSeconds);
    return prefix;
}

std::string canonicalURI(std::string_view path)
{
    // An empty path is the root.
    if (path.empty())
        return "/";
    return uriEncode(path, /*keepSlash=*/true);
}

std::string canonicalQueryString(std::vector<std::pair<std::string, std::string>> parameters)
{
    std::vector<std::string> encoded;
    encoded.reserve(parameters.size());
    for (const auto& [key, value] : parameters) {
        // An authorization parameter is never signed, in any letter case.
        if (toLower(key) == "authorization")
            continue;
        encoded.push_back(uriEncode(key) + "=" + uriEncode(value));
    }
    // Sorted as encoded bytes after key and value are joined, so "a-b=1" precedes "a=2" because
    // '-' is below '='. Duplicates and empty values stay.
    std::sort(encoded.begin(), encoded.end());
    std::string out;
    for (const std::string& item : encoded) {
        if (!out.empty())
            out += '&';
        out += item;
    }
    return out;
}

std::string canonicalHeaders(const std::vector<std::pair<std::string, std::string>>& headers)
{
    std::vector<std::string> lines;
    lines.reserve(headers.size());
    for (const auto& [name, value] : headers)
        lines.push_back(uriEncode(toLower(kit::trimmed(name))) + ":" + uriEncode(kit::trimmed(value)));
    std::sort(lines.begin(), lines.end());
    std::string out;
    for (const std::string& line : lines) {
        if (!out.empty())
            out += '\n';
        out += line;
    }
    return out;
}

std::string canonicalRequest(std::string_view method, std::string_view path, std::string_view canonicalQuery,
                             std::string_view canonicalHeadersText)
{
    std::string out(method);
    // Four lines, method, encoded path, query and headers, with no trailing newline.
    out.append("\n").append(canonicalURI(path)).append("\n").append(canonicalQuery).append("\n").append(canonicalHeadersText);
    return out;
}

std::string signingKey(std::string_view secretAccessKey, std::string_view prefix)
{
    // signature below feeds this result to the same helper in the position where this step feeds
    // the secret.
    return KWCommonCryption::hmac(prefix, secretAccessKey);
}

std::string signature(std::string_view signingKeyHex, std::string_view canonicalRequestText)
{
    return KWCommonCryption::hmac(canonicalRequestText, signingKeyHex);
}

std::optional<Authorization> parseAuthorization(std::string_view value)
{
    std::vector<std::string_view> fields = split(value, '/');
    // Exactly six slash-separated fields: tag, key id, timestamp, expiration, signed headers,
    // signature. A timestamp containing a slash therefore fails.
    if (fields.size() != 6 || fields[0] != "bce-auth-v1")
        return std::nullopt;
    Authorization auth;
    auth.accessKeyId = std::string(fields[1]);
    auth.timestamp = std::string(fields[2]);
    auth.expirationSeconds = std::string(fields[3]);
    auth.signature = std::string(fields[5]);
    if (auth.accessKeyId.empty() || auth.timestamp.empty())
        return std::nullopt;
    // One to nine digits, so the value fits a 32-bit integer if converted.
    if (auth.expirationSeconds.empty() || auth.expirationSeconds.size() > 9
        || !std::all_of(auth.expirationSeconds.begin(), auth.expirationSeconds.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    // Exactly 64 lowercase hex digits; uppercase is rejected.
    if (auth.signature.size() != 64 || !isLowerHex(auth.signature))
        return std::nullopt;
    // The header list must hold no empty names, so "host;" or an empty field fails. Names are
    // stored lowercase.
    for (std::string_view name : split(fields[4], ';')) {
        if (name.empty())
            return std::nullopt;
        auth.signedHeaders.push_back(toLower(name));
    }
    return auth;
}

std::string formatAuthorization(const Authorization& authorization)
{
    std::string headers;
    for (const std::string& name : authorization.signedHeaders) {
        if (!headers.empty())
            headers += ';';
        headers += name;
    }
    // Header names are joined with ';' in stored order; with none, the middle field is empty.
    return authorization.prefix() + "/" + headers + "/" + authorization.signature;
}

} // namespace bce
