// Java's strings in the UTF-8 that the file system takes.
#include "bindings/jni/java_refs.h"

namespace xjpeg::jni {
namespace {

constexpr uint32_t kHighSurrogates = 0xD800;
constexpr uint32_t kLowSurrogates = 0xDC00;
constexpr uint32_t kSurrogateBits = 10;
constexpr uint32_t kSurrogateMask = (1u << kSurrogateBits) - 1;
constexpr uint32_t kFirstOutsideBmp = 0x10000;

bool is_surrogate(uint32_t unit, uint32_t range) { return (unit & ~kSurrogateMask) == range; }

// The first code point of `units`, from one unit or a surrogate pair; `used` receives the count.
uint32_t code_point(std::span<const jchar> units, size_t& used) {
  used = 1;
  if (units.size() < 2 || !is_surrogate(units[0], kHighSurrogates) ||
      !is_surrogate(units[1], kLowSurrogates)) {
    return units[0];
  }
  used = 2;
  return kFirstOutsideBmp + ((units[0] & kSurrogateMask) << kSurrogateBits) +
         (units[1] & kSurrogateMask);
}

// A leading byte holds what follows the continuation bytes of six bits each.
char* put_code_point(uint32_t code, char* out) {
  constexpr uint32_t kContinuation = 0x80, kPayload = 0x3F;
  const int followers = code != 0 && code < 0x80 ? 0 : code < 0x800 ? 1 : code < 0x10000 ? 2 : 3;
  constexpr uint8_t kLead[] = {0x00, 0xC0, 0xE0, 0xF0};
  *out++ = static_cast<char>(kLead[followers] | code >> (6 * followers));
  for (int shift = 6 * (followers - 1); shift >= 0; shift -= 6) {
    *out++ = static_cast<char>(kContinuation | (code >> shift & kPayload));
  }
  return out;
}

}  // namespace

size_t encode_utf8(std::span<const jchar> units, char* out) {
  char* next = out;
  for (size_t used = 0; !units.empty(); units = units.subspan(used)) {
    next = put_code_point(code_point(units, used), next);
  }
  return static_cast<size_t>(next - out);
}

Utf8String::Utf8String(JNIEnv* env, jstring string) {
  if (!string) return;
  const jsize length = env->GetStringLength(string);
  const jchar* units = checked(env, env->GetStringChars(string, nullptr));
  if (!units) return;
  if (chars_.allocate(uint64_t{kUtf8BytesPerUnit} * static_cast<uint32_t>(length) + 1)) {
    chars_[encode_utf8({units, static_cast<size_t>(length)}, chars_.data())] = '\0';
  }
  env->ReleaseStringChars(string, units);
}

}  // namespace xjpeg::jni
