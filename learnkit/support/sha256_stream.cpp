#include "learnkit/support/sha256_stream.hpp"

#include "learnkit/support/crypto.hpp"

#include <openssl/evp.h>

#include <stdexcept>

namespace learnkit {

struct Sha256Stream::Context {
    EVP_MD_CTX* md = EVP_MD_CTX_new();
    ~Context() { EVP_MD_CTX_free(md); }
};

Sha256Stream::Sha256Stream() : context_(std::make_unique<Context>())
{
    if (!context_->md || EVP_DigestInit_ex(context_->md, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 unavailable");
}

Sha256Stream::~Sha256Stream() = default;

Sha256Stream::Sha256Stream(const Sha256Stream& other) : context_(std::make_unique<Context>())
{
    if (!context_->md || EVP_MD_CTX_copy_ex(context_->md, other.context_->md) != 1)
        throw std::runtime_error("SHA-256 unavailable");
}

Sha256Stream& Sha256Stream::operator=(const Sha256Stream& other)
{
    if (this != &other && EVP_MD_CTX_copy_ex(context_->md, other.context_->md) != 1) throw std::runtime_error("SHA-256 failed");
    return *this;
}

void Sha256Stream::update(std::string_view bytes)
{
    if (EVP_DigestUpdate(context_->md, bytes.data(), bytes.size()) != 1) throw std::runtime_error("SHA-256 failed");
}

std::string Sha256Stream::finishHex()
{
    Sha256Digest digest{};
    unsigned length = 0;
    if (EVP_DigestFinal_ex(context_->md, digest.data(), &length) != 1 || length != digest.size())
        throw std::runtime_error("SHA-256 failed");
    return hexLower(digest.data(), digest.size());
}

} // namespace learnkit
