#pragma once

#include <filesystem>

namespace volandra::server::testing {

/// A throwaway P-256 key and a self-signed certificate for "localhost" and 127.0.0.1, written
/// as PEM files into a folder, for serving HTTPS in a test and trusting exactly that server.
struct SelfSignedCertificate {
    /// Writes certificate.pem and key.pem into `folder`; throws std::runtime_error on failure.
    explicit SelfSignedCertificate(const std::filesystem::path& folder);

    std::filesystem::path certificate;
    std::filesystem::path privateKey;
};

}  // namespace volandra::server::testing
