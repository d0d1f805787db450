/*
 * Verifies a signed request in order: parse the authorization header, check its timestamp against
 * now and its key against the key store, then recompute the signature over the canonical request
 * with the derived signing key. Checks run cheapest first, and the first failure returns its own
 * 401 message. The signature is computed for two forms of the host header, and either may match.
 */
#include "service/RequestVerifier.h"

#include "kit/Hmac.h"
#include "kit/Settings.h"
#include "kit/Text.h"
#include "recognition/BceSigning.h"

namespace ocrd {
namespace {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// How long after `since` the moment `now` is (negative when before it),
// held at the duration's limits rather than overflowing: a timestamp may lie
// centuries away from now.
kit::Clock::duration elapsed(kit::Clock::time_point now, kit::Clock::time_point since)
{
    kit::Clock::rep difference = 0;
    // A timestamp far from now may not fit in the difference. For example, now near the maximum
    // and since near the minimum saturates to max, which then counts as expired.
    if (__builtin_sub_overflow(now.time_since_epoch().count(), since.time_since_epoch().count(), &difference))
        return now > since ? kit::Clock::duration::max() : kit::Clock::duration::min();
    return kit::Clock::duration(difference);
}

} // namespace

RequestVerifier::RequestVerifier(std::shared_ptr<const AccessKeys> keys)
    : m_keys(std::move(keys))
{
}

std::variant<std::string, ServiceError> RequestVerifier::verify(const SignedRequest& request,
                                                                kit::Clock::time_point now) const
{
    auto value = request.header("authorization");
    if (!value)
        return ServiceError::unauthorized("authorization missing");
    auto auth = bce::parseAuthorization(*value);
    if (!auth)
        return ServiceError::unauthorized("authorization malformed");
    auto timestamp = kit::parseUTCDate(auth->timestamp, bce::timestampPattern);
    if (!timestamp)
        return ServiceError::unauthorized("authorization timestamp malformed");
    auto secret = m_keys->secretFor(auth->accessKeyId);
    if (!secret)
        return ServiceError::unauthorized("unknown access key ID");
    const std::chrono::seconds validity {std::stol(auth->expirationSeconds)};
    const kit::Clock::duration age = elapsed(now, *timestamp);
    // A request exactly validity old still passes; one a tick older does not.
    if (age > validity)
        return ServiceError::unauthorized("request expired");
    // Arriving up to 15 minutes before the timestamp is accepted; one tick earlier is refused.
    if (age < -allowedEarliness)
        return ServiceError::unauthorized("request timestamp is in the future");

    // The signed headers as sent, and a second list with the host without
    // its port when that differs.
    HeaderList asSent;
    HeaderList hostWithoutPort;
    for (const std::string& name : auth->signedHeaders) {
        auto header = request.header(name);
        // Every header the client listed as signed must be present; an absent one is not treated
        // as empty.
        if (!header)
            return ServiceError::unauthorized("signed header \"" + name + "\" missing");
        asSent.emplace_back(name, *header);
        // The two lists differ only in "host". There the value is trimmed and its port dropped,
        // e.g. "example:8080" becomes "example".
        hostWithoutPort.emplace_back(name, name == "host" ? kit::hostWithoutPort(kit::trimmed(*header)) : *header);
    }

    const std::string key = bce::signingKey(*secret, auth->prefix());
    const std::string query = bce::canonicalQueryString(request.query);
    bool matches = false;
    // Both candidates are always computed and ORed together, instead of stopping at the first
    // match. When no port was sent, the two canonical requests are identical.
    for (const HeaderList* headers : {&asSent, &hostWithoutPort}) {
        const std::string canonical = bce::canonicalRequest(request.method, request.path, query,
                                                            bce::canonicalHeaders(*headers));
        matches |= kit::constantTimeEquals(bce::signature(key, canonical), auth->signature);
    }
    if (!matches)
        return ServiceError::unauthorized("signature does not match");
    // The server writes this access key ID into its access log line.
    return auth->accessKeyId;
}

} // namespace ocrd
