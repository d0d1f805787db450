#pragma once

#include "kit/DateFormatter.h"
#include "service/AccessKeys.h"
#include "service/ServiceError.h"
#include "service/SignedRequest.h"

#include <chrono>
#include <memory>
#include <string>
#include <variant>

namespace ocrd {

// Checks the version-1 "authorization" of a request: its shape, the access
// key ID, the validity period and the signature over the canonical request.
// Pure apart from the keys it holds; safe to call from any thread.
class RequestVerifier {
public:
    // How far a request may arrive before its own timestamp (clock skew).
    static constexpr std::chrono::minutes allowedEarliness {15};

    explicit RequestVerifier(std::shared_ptr<const AccessKeys> keys);

    // The request's access key ID when it verifies at the moment now, or a
    // 401 error saying why not. The signed "host" header verifies in its value
    // as sent or in that value without the port, the form the application signs.
    std::variant<std::string, ServiceError> verify(const SignedRequest& request, kit::Clock::time_point now) const;

private:
    std::shared_ptr<const AccessKeys> m_keys;
};

} // namespace ocrd
