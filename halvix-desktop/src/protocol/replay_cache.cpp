#include "protocol/replay_cache.hpp"

#include <openssl/evp.h>

#include <memory>

#include "protocol/json_writer.hpp"

namespace halvix {
namespace {

// Looking SHA-256 up among the providers and making a digest context cost far more than hashing one request,
// so the implementation is fetched once and each thread keeps its context.
const EVP_MD* sha256() {
  static const EVP_MD* const md = EVP_MD_fetch(nullptr, "SHA256", nullptr);
  return md;
}

struct DigestContextFree {
  void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

}  // namespace

std::array<unsigned char, 32> request_fingerprint(std::string_view method, const Json& params) {
  std::string text = "[";
  append_json_string(text, method);
  text += ',';
  append_compact_json(text, params);
  text += ']';
  std::array<unsigned char, 32> digest{};
  unsigned int length = 0;
  thread_local const std::unique_ptr<EVP_MD_CTX, DigestContextFree> context(EVP_MD_CTX_new());
  if (context && sha256() && EVP_DigestInit_ex2(context.get(), sha256(), nullptr)) {
    EVP_DigestUpdate(context.get(), text.data(), text.size());
    EVP_DigestFinal_ex(context.get(), digest.data(), &length);
  }
  return digest;
}

bool replay_cache_full(const ServiceState& state) {
  return state.cached_bytes >= kReplayCacheByteBudget || state.replay_cache.size() >= kReplayCacheEntryBudget;
}

}  // namespace halvix
