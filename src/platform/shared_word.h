// Atomic access to words that are plain integers in the C interface but are shared between threads:
// cancel words, error words and counters.
#pragma once

#include <type_traits>

namespace xjpeg {

template <class T>
T load_shared(const T& word) {
  return __atomic_load_n(&word, __ATOMIC_ACQUIRE);
}

template <class T>
void store_shared(T& word, std::type_identity_t<T> value) {
  __atomic_store_n(&word, value, __ATOMIC_RELEASE);
}

}  // namespace xjpeg
