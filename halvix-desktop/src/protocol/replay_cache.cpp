#include "protocol/replay_cache.hpp"

#include <openssl/evp.h>

#include "protocol/json_writer.hpp"

namespace halvix {

std::array<unsigned char, 32> request_fingerprint(std::string_view method, const Json& params) {
  std::string text = "[";
  append_json_string(text, method);
  text += ',';
  append_compact_json(text, params);
  text += ']';
  std::array<unsigned char, 32> digest{};
  unsigned int length = 0;
  EVP_Digest(text.data(), text.size(), digest.data(), &length, EVP_sha256(), nullptr);
  return digest;
}

bool replay_cache_full(const ServiceState& state) {
  return state.cached_bytes >= kReplayCacheByteBudget || state.replay_cache.size() >= kReplayCacheEntryBudget;
}

}  // namespace halvix
