// The Huffman table that codes given symbol counts in the fewest bits (T.81 K.2).
#include <algorithm>

#include "encoder/tables/huffman.h"

namespace xjpeg::enc {
namespace {

// Takes the code of all ones, which no real symbol may have.
constexpr int kReservedSymbol = kCountedSymbols - 1;

// Indexed by symbol for the one, by code length for the other; a tree of n leaves is below n deep.
using CodeLengths = std::array<uint16_t, kCountedSymbols>;
using LengthCounts = std::array<uint16_t, kCountedSymbols>;

// Figure K.1. A subtree goes by the symbol of its lighter half; ties go to the higher symbol.
CodeLengths huffman_lengths(const uint32_t* counts) {
  struct Subtree {
    uint64_t weight;
    uint16_t symbol;
  };
  std::array<Subtree, kCountedSymbols> subtrees;
  std::array<uint16_t, kCountedSymbols> owner;
  Subtree* const first = subtrees.data();
  Subtree* end = first;
  for (uint16_t symbol = 0; symbol < kCountedSymbols; ++symbol) {
    const uint32_t weight = symbol == kReservedSymbol ? 1 : counts[symbol];
    if (weight) *end++ = {weight, symbol};
    owner[symbol] = symbol;
  }

  const auto heavier = [](const Subtree& a, const Subtree& b) {
    return a.weight != b.weight ? a.weight > b.weight : a.symbol < b.symbol;
  };
  const auto take_lightest = [&] {
    std::pop_heap(first, end, heavier);
    return *--end;
  };
  CodeLengths lengths{};
  std::make_heap(first, end, heavier);
  while (end - first > 1) {
    const Subtree a = take_lightest(), b = take_lightest();
    for (int symbol = 0; symbol < kCountedSymbols; ++symbol) {
      if (owner[symbol] == b.symbol) owner[symbol] = a.symbol;
      lengths[symbol] += owner[symbol] == a.symbol;
    }
    *end++ = {a.weight + b.weight, a.symbol};
    std::push_heap(first, end, heavier);
  }
  return lengths;
}

// Figure K.3. Two of the longest codes go: one moves up into their common prefix, and the other
// shares the place of a shorter code.
void limit_lengths(LengthCounts& codes) {
  for (int length = kCountedSymbols - 1; length > kMaxCodeLength; --length) {
    while (codes[length] > 0) {
      int shorter = length - 2;
      while (codes[shorter] == 0) --shorter;
      codes[length] -= 2;
      codes[length - 1] += 1;
      codes[shorter] -= 1;
      codes[shorter + 1] += 2;
    }
  }
}

void drop_reserved_code(LengthCounts& codes) {
  int longest = kMaxCodeLength;
  while (longest > 0 && codes[longest] == 0) --longest;
  if (longest > 0) --codes[longest];
}

}  // namespace

void xjpeg_gen_optimal_table(JEInfo* /*je*/, EncHuffTbl* table, const uint32_t* counts) {
  const CodeLengths lengths = huffman_lengths(counts);
  LengthCounts codes{};
  for (const int length : lengths) codes[length] += length > 0;
  limit_lengths(codes);
  drop_reserved_code(codes);

  *table = {};
  std::copy_n(codes.begin(), std::size(table->bits), table->bits);
  uint8_t* end = table->values;
  for (int symbol = 0; symbol < kReservedSymbol; ++symbol) {
    if (lengths[symbol]) *end++ = symbol;
  }
  std::sort(table->values, end, [&](uint8_t a, uint8_t b) {
    return std::pair(lengths[a], a) < std::pair(lengths[b], b);
  });
}

}  // namespace xjpeg::enc
