// A synthetic registry tree for the benchmarks: the same tree, key for key, from the same size and
// seed, whether it is written into the real registry under Wine (make_registry) or into the
// in-memory platform (the native scan bench).
//
// Shape: a few sections under the top key, then a random mix of fan-outs: most keys are leaves or
// have a handful of subkeys, some are flat lists of hundreds to thousands of subkeys named by
// GUIDs (as the class and interface registrations are). Values: a third of the keys have none,
// most have one to three, a few have many; short strings, DWORDs, some long strings, binary,
// expandable and multi-strings, sometimes a default value.
//
// A few dozen keys and values name the product, spread evenly over the tree, and a few near-misses
// do not (an expandable string naming it, "qzix", "Quazi Systems"): expectedMatches is the number
// of "Found registry ..." lines a deep scan of the tree must give, with an empty handled list.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SyntheticValue {
  std::string name;
  std::uint32_t type = 0;  // REG_SZ 1, REG_EXPAND_SZ 2, REG_BINARY 3, REG_DWORD 4, REG_MULTI_SZ 7
  std::string data;        // the bytes as stored; strings carry their terminating zero(s)
};

struct SyntheticKey {
  int depth = 0;      // 0 for the top key of the tree
  std::string name;   // empty for the top key
  std::vector<SyntheticValue> values;
};

struct SyntheticTree {
  std::vector<SyntheticKey> keys;  // depth-first, each key before its subkeys
  int valueCount = 0;
  int expectedMatches = 0;
  int productKeys = 0;    // keys whose name names the product (leaves)
  int productValues = 0;  // values that name the product by name or data
};

// keyCount counts every key including the top one; keyCount >= 1. knownProductCode is a product
// code (36 characters, no braces) of the known-product table; a few values carry it in braces.
SyntheticTree MakeSyntheticTree(int keyCount, std::uint64_t seed,
                                const std::string& knownProductCode);
