/*
 * Builds a registry tree that depends only on the key count, the seed and the product code, for
 * writing into the registry or into memory. One splitmix64 generator drives every choice:
 * MakeShape first draws the tree's shape by growing it from random frontier keys, then a
 * depth-first walk names each key and draws its values, and a last pass plants the product's
 * traces at evenly spaced keys. Every random draw happens in a fixed order, so adding, removing or
 * reordering a single draw changes every key and value that comes after it for every seed.
 */
#include "bench/synthetic_tree.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace {

// splitmix64: small, fast and the same on every compiler, so both builds make the same tree.
class CRandom {
 public:
  explicit CRandom(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next() {
    // Only state_ advances, by the same constant on each call; the shifts and multiplies mix a
    // copy, so the n-th result after seeding depends only on the seed and n.
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // A number from low to high, both included.
  int Between(int low, int high) {
    // high must not be below low; for example, Between(10, 60) takes Next() % 51 and adds 10.
    return low + static_cast<int>(Next() % static_cast<std::uint64_t>(high - low + 1));
  }
  // True with the given chance in percent.
  bool Percent(int chance) { return Between(0, 99) < chance; }

 private:
  std::uint64_t state_;
};

// Names for subkeys of keys with fewer than 100 subkeys; all 64 words differ, which keeps sibling
// names distinct.
const char* const kKeyWords[] = {
    "Microsoft", "Windows", "CurrentVersion", "Explorer", "Shell", "Parameters", "Enum",
    "Settings", "Recent", "Policies", "Classes", "Interface", "TypeLib", "Control", "Services",
    "Setup", "Components", "Drivers", "Fonts", "Help", "Media", "Network", "Printers",
    "Security", "System", "Uninstall", "Run", "App Paths", "FileExts", "MenuOrder", "Profiles",
    "Defaults", "Options", "Preferences", "Toolbars", "Plugins", "Cache", "History", "Layout",
    "Filters", "Handlers", "Verbs", "Open", "Edit", "Print", "Command", "DefaultIcon",
    "InprocServer32", "LocalServer32", "ProgID", "Version", "Features", "Products", "Patches",
    "Languages", "Locales", "0409", "1033", "Contoso", "Fabrikam", "Northwind", "Litware",
    "Tailspin", "Wingtip"};
constexpr int kKeyWordCount = sizeof kKeyWords / sizeof kKeyWords[0];

// The first name is the key's default value.
const char* const kValueNames[] = {
    "", "DisplayName", "Version", "Path", "InstallDate", "Flags", "Enabled", "LastUsed", "Count",
    "Description", "ThreadingModel", "Language", "Type", "Start", "ErrorControl", "ImagePath",
    "Group", "DependOnService", "ObjectName", "Order", "Data", "Mode", "Options", "Size",
    "Position", "Timeout", "Icon", "FriendlyName", "HelpDir", "Location", "Class", "Driver",
    "Provider", "Revision", "Attributes", "State", "Source", "Target", "Width", "Height"};
constexpr int kValueNameCount = sizeof kValueNames / sizeof kValueNames[0];

// children holds indices into the same nodes vector; depth is the parent's depth plus one.
struct Node {
  int depth = 0;
  std::vector<int> children;
};

// How many subkeys a key at this depth gets: the top key a few sections, then mostly small
// fan-outs with the occasional flat list of GUID-named keys.
int DrawFanOut(CRandom& random, int depth) {
  if (depth == 0) return 12;
  if (depth == 1) return random.Between(10, 60);
  // At depth 2, 8 in 100 keys get between 300 and 3000 subkeys; having at least 100, these are
  // later named by GUIDs.
  if (depth == 2) return random.Percent(8) ? random.Between(300, 3000) : random.Between(0, 20);
  // From depth 7 on a key gets no subkeys, unless it is the last frontier key and has to get one.
  if (depth >= 7) return 0;
  // Between 50 and 400 subkeys here; only lists of at least 100 get GUID names.
  if (random.Percent(3)) return random.Between(50, 400);
  if (random.Percent(55)) return 0;
  return random.Between(1, 10);
}

// The shape: keys are handed out from a random key of the frontier until keyCount is reached,
// so the budget spreads over the whole tree instead of filling one level after the other.
std::vector<Node> MakeShape(int keyCount, CRandom& random) {
  // Index 0 is the top key at depth 0.
  std::vector<Node> nodes(1);
  nodes.reserve(static_cast<std::size_t>(keyCount));
  std::vector<int> frontier = {0};
  while (static_cast<int>(nodes.size()) < keyCount && !frontier.empty()) {
    // The picked key is replaced by the last one, which takes it off the frontier without shifting
    // the rest.
    const std::size_t pick = random.Next() % frontier.size();
    const int parent = frontier[pick];
    frontier[pick] = frontier.back();
    frontier.pop_back();
    int fanOut = DrawFanOut(random, nodes[parent].depth);
    if (fanOut == 0 && frontier.empty()) fanOut = 1;  // never let the tree stop short
    // The fan-out is cut to the budget left: with keyCount 100 and 95 keys made, a draw of 12
    // becomes 5. Together with the forced single child, the loop always ends with exactly keyCount
    // keys.
    fanOut = std::min(fanOut, keyCount - static_cast<int>(nodes.size()));
    for (int i = 0; i < fanOut; ++i) {
      const int child = static_cast<int>(nodes.size());
      nodes.push_back(Node{nodes[parent].depth + 1, {}});
      nodes[parent].children.push_back(child);
      frontier.push_back(child);
    }
  }
  return nodes;
}

// Two draws give 38 characters in braces, which fit the 40-byte buffer with the terminator.
std::string Guid(CRandom& random) {
  char text[40];
  const std::uint64_t a = random.Next();
  const std::uint64_t b = random.Next();
  std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%04X-%012llX}",
                static_cast<unsigned>(a >> 32), static_cast<unsigned>((a >> 16) & 0xFFFF),
                static_cast<unsigned>(a & 0xFFFF), static_cast<unsigned>(b >> 48),
                static_cast<unsigned long long>(b & 0xFFFFFFFFFFFFull));
  return text;
}

std::string Word(CRandom& random) { return kKeyWords[random.Between(0, kKeyWordCount - 1)]; }

// Registry string data is stored with its terminating zero, and the header asks for the bytes as
// stored.
std::string WithTerminator(std::string text) {
  text.push_back('\0');
  return text;
}

std::string ShortString(CRandom& random) {
  char text[160];
  switch (random.Between(0, 4)) {
    case 0:
      std::snprintf(text, sizeof text, "C:\\Program Files\\%s\\bin\\%s%d.dll", Word(random).c_str(),
                    Word(random).c_str(), random.Between(1, 99));
      return text;
    case 1:
      std::snprintf(text, sizeof text, "%d.%d.%d.%d", random.Between(1, 12), random.Between(0, 9),
                    random.Between(0, 9999), random.Between(0, 999));
      return text;
    case 2:
      return Guid(random);
    case 3:
      return "Apartment";
    default:
      return Word(random) + " " + Word(random);
  }
}

// The joined paths are cut to the drawn length, which may end in the middle of a word.
std::string LongString(CRandom& random) {
  const int length = random.Between(300, 2000);
  std::string text;
  while (static_cast<int>(text.size()) < length) {
    text += "C:\\Program Files\\" + Word(random) + "\\" + Word(random) + ";";
  }
  text.resize(static_cast<std::size_t>(length));
  return text;
}

SyntheticValue RandomValue(CRandom& random, const std::string& name) {
  SyntheticValue value;
  value.name = name;
  // The draw splits into 55% short REG_SZ, 25% REG_DWORD, 5% long REG_SZ, 7% binary, 5%
  // REG_EXPAND_SZ and 3% REG_MULTI_SZ.
  const int kind = random.Between(0, 99);
  if (kind < 55) {
    value.type = 1;
    value.data = WithTerminator(ShortString(random));
  } else if (kind < 80) {
    value.type = 4;
    const std::uint32_t number = static_cast<std::uint32_t>(random.Next());
    // The DWORD's four bytes in host byte order, as the registry stores them on Windows.
    value.data.assign(reinterpret_cast<const char*>(&number), 4);
  } else if (kind < 85) {
    value.type = 1;
    value.data = WithTerminator(LongString(random));
  } else if (kind < 92) {
    value.type = 3;
    const int length = random.Between(8, 128);
    for (int i = 0; i < length; ++i) value.data.push_back(static_cast<char>(random.Next() & 0xFF));
  } else if (kind < 97) {
    value.type = 2;
    value.data = WithTerminator("%SystemRoot%\\System32\\" + Word(random) + ".dll");
  } else {
    value.type = 7;
    const int count = random.Between(2, 5);
    for (int i = 0; i < count; ++i) value.data += WithTerminator(Word(random));
    // Each word carries its own zero; this extra zero ends the list.
    value.data.push_back('\0');
  }
  return value;
}

std::vector<SyntheticValue> RandomValues(CRandom& random) {
  int count = 0;
  const int kind = random.Between(0, 99);
  // 35% of keys draw no values, 45% one to three, 17% four to ten and 3% eleven to thirty, never
  // more than the 40 names.
  if (kind < 35) {
    count = 0;
  } else if (kind < 80) {
    count = random.Between(1, 3);
  } else if (kind < 97) {
    count = random.Between(4, 10);
  } else {
    count = random.Between(11, 30);
  }
  // Distinct names: the first count entries of a partial shuffle of the name list.
  int order[kValueNameCount];
  for (int i = 0; i < kValueNameCount; ++i) order[i] = i;
  std::vector<SyntheticValue> values;
  for (int i = 0; i < count; ++i) {
    // A partial Fisher-Yates shuffle: slot i takes a name not used yet, so names within a key
    // never repeat.
    std::swap(order[i], order[random.Between(i, kValueNameCount - 1)]);
    // The default value is given only now and then.
    if (order[i] == 0 && !random.Percent(30)) continue;
    values.push_back(RandomValue(random, kValueNames[order[i]]));
  }
  return values;
}

// Compares names without regard to letter case, the way the registry does, for the sibling-clash
// test.
bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) ==
                  std::toupper(static_cast<unsigned char>(y));
         });
}

SyntheticValue StringValue(const std::string& name, const std::string& text,
                           std::uint32_t type = 1) {
  SyntheticValue value;
  value.name = name;
  value.type = type;
  value.data = WithTerminator(text);
  return value;
}

}  // namespace

SyntheticTree MakeSyntheticTree(int keyCount, std::uint64_t seed,
                                const std::string& knownProductCode) {
  CRandom random(seed);
  // A keyCount below 1 is raised to 1, so the top key always exists.
  const std::vector<Node> shape = MakeShape(std::max(keyCount, 1), random);

  // Names and values, depth first.
  SyntheticTree tree;
  tree.keys.reserve(shape.size());
  std::vector<int> parentOf(shape.size(), -1);  // index into tree.keys of each key's parent
  // stack and emittedParent are pushed and popped together; emittedParent holds the tree.keys
  // index of the parent of each pending node.
  std::vector<std::pair<int, std::string>> stack = {{0, std::string()}};
  std::vector<int> emittedParent = {-1};
  while (!stack.empty()) {
    const auto [node, name] = stack.back();
    stack.pop_back();
    const int parentIndex = emittedParent.back();
    emittedParent.pop_back();
    const int index = static_cast<int>(tree.keys.size());
    // Keys are added in pop order, a depth-first preorder, so every key comes before its subkeys.
    tree.keys.push_back(SyntheticKey{shape[node].depth, name, RandomValues(random)});
    parentOf[index] = parentIndex;

    const std::vector<int>& children = shape[node].children;
    const bool flat = children.size() >= 100;
    const int offset = random.Between(0, kKeyWordCount - 1);
    std::vector<std::string> names;
    for (std::size_t i = 0; i < children.size(); ++i) {
      if (flat) {
        names.push_back(Guid(random));
      } else {
        // Word names start at a random offset and wrap; from the 65th subkey on, a round number is
        // added: with offset 10, i = 70 gives kKeyWords[16] followed by " 2".
        const int at = (offset + static_cast<int>(i)) % kKeyWordCount;
        const int round = static_cast<int>(i) / kKeyWordCount;
        names.push_back(kKeyWords[at] + (round > 0 ? " " + std::to_string(round + 1) : ""));
      }
    }
    // Pushed in reverse, so the first subkey is emitted first.
    for (std::size_t i = children.size(); i-- > 0;) {
      stack.emplace_back(children[i], names[i]);
      emittedParent.push_back(index);
    }
  }

  // The keys that have subkeys, and the sibling names of each parent for renaming leaves.
  std::vector<bool> hasChildren(tree.keys.size(), false);
  // The loop starts at 1 because the top key has no parent (-1).
  for (std::size_t i = 1; i < tree.keys.size(); ++i) hasChildren[parentOf[i]] = true;

  // The product's traces, spread evenly over the depth-first order.
  const int keys = static_cast<int>(tree.keys.size());
  // One trace per 50 keys, at least 1 when there is more than one key, at most 40: 1000 keys give
  // 20 traces and 5000 give 40.
  const int traceCount = std::clamp(keys / 50, keys > 1 ? 1 : 0, 40);
  std::vector<bool> used(tree.keys.size(), false);
  used[0] = true;  // the top key stays plain: a match there would hide the whole tree
  for (int t = 0; t < traceCount; ++t) {
    const int kind = t % 10;
    // Kinds 0, 3 and 8 rename a key; every other kind adds values to one.
    const bool keyTrace = kind == 0 || kind == 3 || kind == 8;
    // Evenly spaced starting points: with 1000 keys and 20 traces, trace 3 starts at key 150. The
    // long long keeps t * keys from overflowing.
    int at = static_cast<int>((static_cast<long long>(t) * keys) / traceCount);
    // A renamed key must be a leaf, because the scan reports a matching key path without opening
    // it, which would hide any traces below it.
    auto fits = [&](int i) { return !used[i] && (!keyTrace || !hasChildren[i]); };
    int tries = 0;
    while (tries < keys && !fits(at)) {
      at = (at + 1) % keys;
      ++tries;
    }
    // When no key fits, the rest of the traces are dropped; the counts include only traces that
    // were placed.
    if (tries == keys) break;
    used[at] = true;
    SyntheticKey& key = tree.keys[at];
    if (keyTrace) {
      std::string name = kind == 0 ? "The Quazium" : kind == 3 ? ".qzp" : "Quazium.Document.5";
      // A sibling of the same name would make the registry key ambiguous: number it.
      for (int n = 2;; ++n) {
        bool clash = false;
        for (int i = 1; i < keys && !clash; ++i)
          clash = i != at && parentOf[i] == parentOf[at] && SameNameIgnoringCase(tree.keys[i].name, name);
        if (!clash) break;
        // A second sibling gives "The Quazium 2", ".qzp2" or "Quazium.Document.2".
        name = (kind == 0 ? "The Quazium " : kind == 3 ? ".qzp" : "Quazium.Document.") + std::to_string(n);
      }
      key.name = name;
      key.values.clear();  // the scan does not open a key it has shown
      ++tree.productKeys;
      continue;
    }
    switch (kind) {
      case 1:
        key.values.push_back(StringValue("Quazapp.exe", "C:\\Program Files\\The Quazium\\Quazapp.exe"));
        ++tree.productValues;
        break;
      case 2: {
        SyntheticValue value;
        // The value's name alone matches; its DWORD data is never read as text.
        value.name = "C:\\Program Files\\The Quazium\\Quazapp.exe";
        value.type = 4;
        value.data.assign("\1\0\0\0", 4);
        key.values.push_back(value);
        ++tree.productValues;
        break;
      }
      case 4:
        // The data matches because its upper-cased form equals "QZI" exactly.
        key.values.push_back(StringValue("Content Type Ext", "qzi"));
        ++tree.productValues;
        break;
      case 5:
        key.values.push_back(StringValue("OpenWith", "quazapp.exe"));
        ++tree.productValues;
        break;
      case 6:
        // Found through the known-product table, which must hold knownProductCode, as the header
        // requires.
        key.values.push_back(StringValue("ProductCode", "{" + knownProductCode + "}"));
        ++tree.productValues;
        break;
      case 7:  // not a string value: never examined
        // REG_EXPAND_SZ data is not string data to StringDataOf, and "InstallSource" names
        // nothing, so this gives no line and no count.
        key.values.push_back(StringValue("InstallSource", "%ProgramFiles%\\The Quazium\\Quazapp.exe", 2));
        break;
      default:  // kind 9: two near-misses and one extension
        // "QUAZI SYSTEMS" lacks "QUAZIUM", and "QZIX" neither equals "QZI" nor contains ".QZI";
        // only "REPORT.QZI" matches.
        key.values.push_back(StringValue("Publisher", "Quazi Systems"));
        key.values.push_back(StringValue("Tag", "qzix"));
        key.values.push_back(StringValue("DocumentExtension", "report.qzi"));
        ++tree.productValues;
        break;
    }
  }
  // Each planted trace gives exactly one found line, so the expected count is the sum of the
  // renamed keys and the matching values.
  tree.expectedMatches = tree.productKeys + tree.productValues;
  for (const SyntheticKey& key : tree.keys) tree.valueCount += static_cast<int>(key.values.size());
  return tree;
}
