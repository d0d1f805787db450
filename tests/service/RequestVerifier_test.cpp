/*
 * Checks RequestVerifier against three kinds of input. The first is the shared and application
 * signing vectors, which must verify with their own key pair one second after their timestamp. The
 * second is a table of application-style requests that the test Signer signs and then changes. The
 * third is hand-written authorization values that must be refused. Every verifier gets its keys
 * through the same JSON text a keys file holds. Every call to verify gets an explicit arrival time
 * instead of the clock. Every result is reduced by outcome to an error message, so each
 * expectation compares strings.
 */
#include "service/RequestVerifier.h"

#include "tests/service/RequestSigning.h"
#include "tests/support/SigningVectors.h"

#include <gtest/gtest.h>

#include <ostream>

#include <functional>

namespace {

using namespace std::chrono_literals;
using ocrd::SignedRequest;
using service_testing::Signer;
using testing_support::SigningVector;

// Parses with the same pattern the authorization timestamp uses. The result is dereferenced
// without a check, so callers may pass only well-formed text, as every caller here does.
kit::Clock::time_point utc(const std::string& text)
{
    return *kit::parseUTCDate(text, bce::timestampPattern);
}

// Builds AccessKeys through the keys-file JSON, so that parsing is exercised too. std::get throws
// if fromJSON returned its error alternative instead of keys.
std::shared_ptr<const ocrd::AccessKeys> keysOf(const std::vector<std::pair<std::string, std::string>>& pairs)
{
    auto keys = ocrd::AccessKeys::fromJSON(service_testing::keysFileText(pairs));
    return std::make_shared<const ocrd::AccessKeys>(std::get<ocrd::AccessKeys>(keys));
}

// Returns the error message, or "" when the request verifies.
std::string outcome(const std::variant<std::string, ocrd::ServiceError>& result)
{
    // Any refusal must carry status 401. The expectation fails inside the helper, but the message
    // is still returned so the caller's comparison also reports it.
    if (auto* error = std::get_if<ocrd::ServiceError>(&result)) {
        EXPECT_EQ(error->status, 401);
        return error->message;
    }
    return "";
}

// The shared vectors: every request signed there verifies here, so the
// client and the service read the scheme the same way.
class VerifierOnSharedVectors : public testing::TestWithParam<SigningVector> {
protected:
    // Rebuilds the vector's request exactly as it was signed and appends the authorization last,
    // under a capitalised header name. Verifying it therefore needs the verifier to find that
    // header without regard to case, which the table also checks.
    SignedRequest requestOf(const SigningVector& v) const
    {
        SignedRequest request;
        request.method = v.method;
        request.path = v.requestPath;
        request.query = v.query;
        request.headers = v.headers;
        request.headers.emplace_back("Authorization", v.authorization);
        return request;
    }
    // A fresh verifier that knows only this vector's key pair.
    ocrd::RequestVerifier verifier() const { return ocrd::RequestVerifier(keysOf({{GetParam().accessKeyId, GetParam().secretAccessKey}})); }
    // One second after the signed timestamp. This is inside any validity period of at least one
    // second and is not in the future.
    kit::Clock::time_point justAfter() const { return utc(GetParam().timestamp) + 1s; }
};

TEST_P(VerifierOnSharedVectors, RequestVerifies)
{
    const SigningVector& v = GetParam();
    auto result = verifier().verify(requestOf(v), justAfter());
    EXPECT_EQ(outcome(result), "");
    // On success the variant holds the access key ID of the pair the request was signed with.
    if (auto* id = std::get_if<std::string>(&result)) {
        EXPECT_EQ(*id, v.accessKeyId);
    }
}

TEST_P(VerifierOnSharedVectors, AnyChangedSignatureDigitFails)
{
    const SigningVector& v = GetParam();
    // Offsets 0, 31 and 63 are the first, a middle and the last of the 64 hex digits that end the
    // authorization value. Each is flipped between '0' and '1', which always changes it.
    for (size_t at : {size_t {0}, size_t {31}, size_t {63}}) {
        SignedRequest request = requestOf(v);
        std::string& authorization = request.headers.back().second;
        // Relies on requestOf having put the authorization last and on the signature being its
        // final 64 characters.
        char& digit = authorization[authorization.size() - 64 + at];
        digit = digit == '0' ? '1' : '0';
        EXPECT_EQ(outcome(verifier().verify(request, justAfter())), "signature does not match") << at;
    }
}

// One test per loaded vector, each named by testNameOf.
INSTANTIATE_TEST_SUITE_P(Files, VerifierOnSharedVectors, testing::ValuesIn(testing_support::loadSigningVectors()),
                         [](const auto& p) { return testing_support::testNameOf(p.param); });

// Same helpers, fed with the application's vectors.
class VerifierOnApplicationVectors : public VerifierOnSharedVectors {};

TEST_P(VerifierOnApplicationVectors, RequestVerifiesWithTheHostAsSent)
{
    // The application signs the host name alone but sends the host as
    // configured, port and all.
    const SigningVector& v = GetParam();
    SignedRequest request = requestOf(v);
    // The vector may name the header in either case, so both spellings get v.host. Verification
    // must then accept a signature made over the host without its port.
    for (auto& [name, value] : request.headers)
        if (name == "host" || name == "Host")
            value = v.host;
    EXPECT_EQ(outcome(verifier().verify(request, justAfter())), "");
}

INSTANTIATE_TEST_SUITE_P(Files, VerifierOnApplicationVectors,
                         testing::ValuesIn(testing_support::loadApplicationSigningVectors()),
                         [](const auto& p) { return testing_support::testNameOf(p.param); });

// The verification table, on a request as the application sends it to a
// service on a loopback port.
struct VerificationCase {
    // Also becomes the test's name through the instantiation's name generator.
    const char* name;
    std::function<void(Signer&)> changeSigner;            // before signing
    std::function<void(SignedRequest&)> changeRequest;    // after signing
    std::chrono::seconds arrival;                         // after the timestamp
    std::string expected;                                 // "" to verify
};

// Prints only the name, so gtest does not dump the std::function members as raw bytes.
void PrintTo(const VerificationCase& c, std::ostream* os)
{
    *os << c.name;
}


// Both the x-bce-date value and the signed timestamp. Arrival offsets in the table count from it.
const std::string signedAt = "2026-03-14T09:26:53Z";
// A second pair in the keys file. Its own ID and secret verify, but its secret with the test ID
// gives a signature mismatch.
const std::string otherId = "11112222333344445555666677778888";
const std::string otherSecret = "99990000aaaabbbbccccddddeeeeffff";

void nothing(Signer&) {}
void unchanged(SignedRequest&) {}

// Changes every header with exactly this name. The comparison is case-sensitive, and nothing is
// added when the name is absent.
void setHeader(SignedRequest& request, const std::string& name, const std::string& value)
{
    for (auto& header : request.headers)
        if (header.first == name)
            header.second = value;
}

// The bounds show in pairs of cases. With 1800 s of validity, arrival at +1800 s passes and +1801
// s fails, so the end is inclusive. A timestamp may lead arrival by 900 s (-900 s passes, -901 s
// fails). Changing an unsigned header is harmless. A signed header that is removed or never sent
// is reported by its name. The last-header cases rely on sign appending the authorization at the
// end.
const VerificationCase verificationCases[] = {
    {"good_application_request", nothing, unchanged, 1s, ""},
    {"host_signed_as_sent_with_port", [](Signer& s) { s.hostWithoutPort = false; }, unchanged, 1s, ""},
    {"second_key_pair_of_the_file", [](Signer& s) { s.accessKeyId = otherId; s.secretAccessKey = otherSecret; }, unchanged, 1s, ""},
    {"wrong_secret", [](Signer& s) { s.secretAccessKey = otherSecret; }, unchanged, 1s, "signature does not match"},
    {"unknown_access_key_id", [](Signer& s) { s.accessKeyId = "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"; }, unchanged, 1s, "unknown access key ID"},
    {"last_second_of_validity", nothing, unchanged, 1800s, ""},
    {"expired", nothing, unchanged, 1801s, "request expired"},
    {"short_validity_expired", [](Signer& s) { s.expirationSeconds = "60"; }, unchanged, 61s, "request expired"},
    {"fifteen_minutes_early", nothing, unchanged, -900s, ""},
    {"timestamp_in_the_future", nothing, unchanged, -901s, "request timestamp is in the future"},
    {"host_changed_after_signing", nothing, [](SignedRequest& r) { setHeader(r, "host", "127.0.0.2:8290"); }, 1s, "signature does not match"},
    {"port_changed_after_signing_as_sent", [](Signer& s) { s.hostWithoutPort = false; },
     [](SignedRequest& r) { setHeader(r, "host", "127.0.0.1:8291"); }, 1s, "signature does not match"},
    {"path_changed_after_signing", nothing, [](SignedRequest& r) { r.path = "/api/v1/ocr/accurate"; }, 1s, "signature does not match"},
    {"method_changed_after_signing", nothing, [](SignedRequest& r) { r.method = "PUT"; }, 1s, "signature does not match"},
    {"query_added_after_signing", nothing, [](SignedRequest& r) { r.query.emplace_back("language", "eng"); }, 1s, "signature does not match"},
    {"extra_signed_headers", [](Signer& s) { s.signedHeaders = {"content-type", "host", "x-bce-date"}; }, unchanged, 1s, ""},
    {"extra_signed_header_changed",
     [](Signer& s) { s.signedHeaders = {"content-type", "host", "x-bce-date"}; },
     [](SignedRequest& r) { setHeader(r, "x-bce-date", "2026-03-14T09:26:54Z"); }, 1s, "signature does not match"},
    {"unsigned_header_changed", nothing, [](SignedRequest& r) { setHeader(r, "x-bce-date", "2000-01-01T00:00:00Z"); }, 1s, ""},
    {"signed_header_missing",
     [](Signer& s) { s.signedHeaders = {"host", "x-bce-date"}; },
     [](SignedRequest& r) { std::erase_if(r.headers, [](const auto& h) { return h.first == "x-bce-date"; }); }, 1s,
     "signed header \"x-bce-date\" missing"},
    {"signed_header_never_sent", [](Signer& s) { s.signedHeaders = {"host", "x-custom"}; }, unchanged, 1s,
     "signed header \"x-custom\" missing"},
    {"authorization_missing", nothing, [](SignedRequest& r) { r.headers.pop_back(); }, 1s, "authorization missing"},
    {"authorization_header_name_in_capitals", nothing, [](SignedRequest& r) { r.headers.back().first = "Authorization"; }, 1s, ""},
};

class VerificationTable : public testing::TestWithParam<VerificationCase> {};

// The order of steps matters. changeSigner runs before signing, so the signature covers the
// change. changeRequest runs after it, so the request no longer matches. The verifier knows both
// key pairs.
TEST_P(VerificationTable, Outcome)
{
    const VerificationCase& c = GetParam();
    // The aggregate sets ID, secret and timestamp. The rest keeps the Signer defaults: 1800 s of
    // validity, only host signed, and the port left out.
    Signer signer {service_testing::testAccessKeyId, service_testing::testSecretAccessKey, signedAt};
    c.changeSigner(signer);
    // The host carries a port, so by default only its host part is signed while the full value is
    // sent.
    SignedRequest request = service_testing::applicationRequest("127.0.0.1:8290", signedAt);
    signer.sign(request);
    c.changeRequest(request);
    ocrd::RequestVerifier verifier(keysOf({{service_testing::testAccessKeyId, service_testing::testSecretAccessKey},
                                           {otherId, otherSecret}}));
    // Arrival is the signed moment plus the case's offset, which may be negative.
    EXPECT_EQ(outcome(verifier.verify(request, utc(signedAt) + c.arrival)), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, VerificationTable, testing::ValuesIn(verificationCases),
                         [](const auto& p) { return std::string(p.param.name); });

// Timestamps near the ends of the clock's range, where adding the validity
// period or subtracting the allowed earliness would overflow it.
struct DistantTimestampCase {
    const char* name;
    std::string timestamp;
    std::string expirationSeconds;
    std::string arrival;
    std::string expected;
};

void PrintTo(const DistantTimestampCase& c, std::ostream* os)
{
    *os << c.name;
}

// Each case pairs a timestamp at one end of the clock with an arrival at that end, at the other
// end, or at signedAt. A correct verdict shows the limits are checked without overflow: the latest
// timestamp with 999999999 s of validity still verifies when it arrives at once. Years the clock
// cannot hold fail to parse and are reported as a malformed timestamp, not as expired or future.
const DistantTimestampCase distantTimestampCases[] = {
    {"latest_timestamp_longest_validity", "2262-04-11T23:47:15Z", "999999999", "2262-04-11T23:47:15Z", ""},
    {"late_timestamp_longest_validity_from_now", "2240-01-01T00:00:00Z", "999999999", signedAt,
     "request timestamp is in the future"},
    {"earliest_timestamp_on_time", "1677-09-21T00:12:45Z", "1800", "1677-09-21T00:12:45Z", ""},
    {"earliest_timestamp_from_now", "1677-09-21T00:12:45Z", "999999999", signedAt, "request expired"},
    {"now_from_the_earliest_timestamp", signedAt, "1800", "1677-09-21T00:12:45Z", "request timestamp is in the future"},
    {"now_from_the_latest_timestamp", signedAt, "999999999", "2262-04-11T23:47:15Z", "request expired"},
    {"year_beyond_the_clock", "9999-12-31T23:59:59Z", "1800", signedAt, "authorization timestamp malformed"},
    {"year_before_the_clock", "0001-01-01T00:00:00Z", "1800", signedAt, "authorization timestamp malformed"},
};

class DistantTimestamp : public testing::TestWithParam<DistantTimestampCase> {};

TEST_P(DistantTimestamp, Outcome)
{
    const DistantTimestampCase& c = GetParam();
    // Both the authorization and the x-bce-date header carry the case's timestamp.
    Signer signer {service_testing::testAccessKeyId, service_testing::testSecretAccessKey, c.timestamp};
    signer.expirationSeconds = c.expirationSeconds;
    SignedRequest request = service_testing::applicationRequest("127.0.0.1:8290", c.timestamp);
    signer.sign(request);
    ocrd::RequestVerifier verifier(keysOf({{service_testing::testAccessKeyId, service_testing::testSecretAccessKey}}));
    // Arrival here is absolute text, not an offset.
    EXPECT_EQ(outcome(verifier.verify(request, utc(c.arrival))), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, DistantTimestamp, testing::ValuesIn(distantTimestampCases),
                         [](const auto& p) { return std::string(p.param.name); });

// Malformed "authorization" values, each with the error it must give.
struct MalformedCase {
    const char* name;
    std::string value;
    std::string expected;
};

void PrintTo(const MalformedCase& c, std::ostream* os)
{
    *os << c.name;
}


// Well-formed lower-case hex of the right length, so each case fails on the field under test and
// not on the signature's form.
const std::string goodSignature(64, 'a');
const std::string id = service_testing::testAccessKeyId;

// The value is slash-separated: version, access key ID, timestamp, validity, signed headers and
// signature. Five or seven fields give "authorization malformed", as do any version but v1, a
// validity that is negative or not a number, an empty header list, or a signature that is not 64
// lower-case hex digits. A timestamp that fails the pattern gets its own message.
const MalformedCase malformedCases[] = {
    {"empty", "", "authorization malformed"},
    {"garbage", "Bearer abc", "authorization malformed"},
    {"version_2", "bce-auth-v2/" + id + "/" + signedAt + "/1800/host/" + goodSignature, "authorization malformed"},
    {"five_fields", "bce-auth-v1/" + id + "/" + signedAt + "/1800/" + goodSignature, "authorization malformed"},
    {"seven_fields", "bce-auth-v1/" + id + "/" + signedAt + "/1800/host/" + goodSignature + "/x", "authorization malformed"},
    {"negative_validity", "bce-auth-v1/" + id + "/" + signedAt + "/-1/host/" + goodSignature, "authorization malformed"},
    {"validity_not_a_number", "bce-auth-v1/" + id + "/" + signedAt + "/soon/host/" + goodSignature, "authorization malformed"},
    {"no_signed_headers", "bce-auth-v1/" + id + "/" + signedAt + "/1800//" + goodSignature, "authorization malformed"},
    {"upper_case_signature", "bce-auth-v1/" + id + "/" + signedAt + "/1800/host/" + std::string(64, 'A'), "authorization malformed"},
    {"short_signature", "bce-auth-v1/" + id + "/" + signedAt + "/1800/host/" + std::string(63, 'a'), "authorization malformed"},
    {"timestamp_with_space", "bce-auth-v1/" + id + "/2026-03-14 09:26:53/1800/host/" + goodSignature, "authorization timestamp malformed"},
    {"timestamp_without_zone", "bce-auth-v1/" + id + "/2026-03-14T09:26:53/1800/host/" + goodSignature, "authorization timestamp malformed"},
    {"timestamp_month_13", "bce-auth-v1/" + id + "/2026-13-14T09:26:53Z/1800/host/" + goodSignature, "authorization timestamp malformed"},
};

class MalformedAuthorization : public testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedAuthorization, IsRefused)
{
    // The request itself is well formed and arrives at its signing time, so only the authorization
    // value can cause the refusal.
    SignedRequest request = service_testing::applicationRequest("127.0.0.1:8290", signedAt);
    request.headers.emplace_back("authorization", GetParam().value);
    ocrd::RequestVerifier verifier(keysOf({{service_testing::testAccessKeyId, service_testing::testSecretAccessKey}}));
    EXPECT_EQ(outcome(verifier.verify(request, utc(signedAt))), GetParam().expected);
}

// One test per malformed value, named after the case.
INSTANTIATE_TEST_SUITE_P(Values, MalformedAuthorization, testing::ValuesIn(malformedCases),
                         [](const auto& p) { return std::string(p.param.name); });

} // namespace
