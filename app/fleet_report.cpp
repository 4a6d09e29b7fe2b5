#include "app/fleet_report.h"

#include <limits>
#include <nlohmann/json.hpp>
#include <utility>
#include <vector>

namespace {

using Json = nlohmann::json;

// What a value of the document is, as the event parser hands it on.
enum class Token { kNull, kBoolean, kInteger, kNumber, kText, kObject, kArray };

struct CValue {
  Token token = Token::kNull;
  bool boolean = false;
  std::int64_t integer = 0;     // kInteger
  std::string* text = nullptr;  // kText: the parser's string, which the reader may take
};

// Where in the document the parser is: the container a value belongs to.
enum class Level { kDocument, kChoices, kEntries, kEntry, kOther };

struct CFrame {
  Level level = Level::kOther;
  std::string key = {};  // the name of the member whose value comes next (objects)
  unsigned seen = 0;     // the known members given so far, one bit each
};

// The document's members, one bit each in CFrame::seen.
constexpr const char* kDocumentFields[] = {"tool",         "toolVersion",  "startTime", "endTime",
                                           "computerName", "userName",     "choices",   "entries",
                                           "failureCount", "backupFolder", "exitCode"};
constexpr const char* kChoicesFields[] = {"mode",      "removalType", "applicationFiles",
                                          "deepScan",  "restoreFrom", "quiet",
                                          "logFolder", "reportFile"};
constexpr const char* kEntryFields[] = {"kind", "path", "outcome", "detail", "stage"};

constexpr const char* kOutcomes[] = {"removed", "found", "failed", "scheduled", "restored"};
constexpr const char* kModes[] = {"search", "remove", "restore"};

template <std::size_t N>
int IndexOf(const char* const (&names)[N], const std::string& name) {
  for (std::size_t i = 0; i < N; ++i) {
    if (name == names[i]) return static_cast<int>(i);
  }
  return -1;
}

// "2026-12-16T12:20:11Z": the only form the tool writes its times in.
bool IsIsoUtcTime(const std::string& text) {
  static const char kForm[] = "0000-00-00T00:00:00Z";
  if (text.size() != sizeof kForm - 1) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool digit = text[i] >= '0' && text[i] <= '9';
    if (kForm[i] == '0' ? !digit : text[i] != kForm[i]) return false;
  }
  const auto number = [&text](std::size_t at) {
    return (text[at] - '0') * 10 + text[at + 1] - '0';
  };
  return number(5) >= 1 && number(5) <= 12 && number(8) >= 1 && number(8) <= 31 &&
         number(11) <= 23 && number(14) <= 59 && number(17) <= 60;
}

bool StartsWithNoCaseAscii(const std::string& text, const char* prefix) {
  std::size_t i = 0;
  for (; prefix[i] != '\0'; ++i) {
    if (i >= text.size()) return false;
    char c = text[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    char p = prefix[i];
    if (p >= 'a' && p <= 'z') p = static_cast<char>(p - 'a' + 'A');
    if (c != p) return false;
  }
  return true;
}

bool EndsWithNoCaseAscii(const std::string& text, const std::string& suffix) {
  if (text.size() < suffix.size()) return false;
  return StartsWithNoCaseAscii(text.substr(text.size() - suffix.size()), suffix.c_str());
}

// The user whose registry an entry's path lies in: the SID of HKEY_USERS\<SID>\... (also of
// <SID>_Classes), kRunningAccountUser for HKEY_CURRENT_USER\..., else empty (the machine's keys,
// files and folders).
std::string UserOfPath(const std::string& path) {
  if (StartsWithNoCaseAscii(path, "HKEY_CURRENT_USER\\") || path == "HKEY_CURRENT_USER") {
    return kRunningAccountUser;
  }
  static const char kUsers[] = "HKEY_USERS\\";
  if (!StartsWithNoCaseAscii(path, kUsers)) return std::string();
  const std::size_t start = sizeof kUsers - 1;
  const std::size_t end = path.find('\\', start);
  std::string user = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
  if (EndsWithNoCaseAscii(user, "_Classes")) user.resize(user.size() - 8);
  return user;
}

class CReportReader : public nlohmann::json_sax<Json> {
 public:
  explicit CReportReader(CFleetRun* run) : run_(run) { frames_.reserve(kFleetReportMaxDepth); }

  const std::string& Why() const { return why_; }

  bool null() override { return Take(CValue{Token::kNull}); }
  bool boolean(bool value) override {
    CValue v{Token::kBoolean};
    v.boolean = value;
    return Take(v);
  }
  bool number_integer(number_integer_t value) override {
    CValue v{Token::kInteger};
    v.integer = value;
    return Take(v);
  }
  bool number_unsigned(number_unsigned_t value) override {
    if (value > static_cast<number_unsigned_t>(std::numeric_limits<std::int64_t>::max())) {
      return Take(CValue{Token::kNumber});  // no count or code of a report is that large
    }
    CValue v{Token::kInteger};
    v.integer = static_cast<std::int64_t>(value);
    return Take(v);
  }
  bool number_float(number_float_t, const string_t&) override {
    return Take(CValue{Token::kNumber});
  }
  bool string(string_t& value) override {
    CValue v{Token::kText};
    v.text = &value;
    return Take(v);
  }
  bool binary(binary_t&) override { return Fail("not valid JSON"); }  // JSON text has none

  bool start_object(std::size_t) override { return Take(CValue{Token::kObject}); }
  bool start_array(std::size_t) override { return Take(CValue{Token::kArray}); }
  // Names and texts are copied, not moved, out of the parser's buffer: both buffers then keep
  // their room from one entry to the next, and a report's thousands of texts cost no allocation
  // each.
  bool key(string_t& name) override {
    frames_.back().key.assign(name);
    return true;
  }
  bool end_object() override { return End(); }
  bool end_array() override { return End(); }

  bool parse_error(std::size_t position, const std::string&,
                   const nlohmann::detail::exception&) override {
    if (why_.empty()) {
      why_ = position <= 1 && !anything_ ? "empty or not JSON"
                                         : "not valid JSON at byte " + std::to_string(position);
    }
    return false;
  }

 private:
  bool Fail(std::string why) {
    if (why_.empty()) why_ = std::move(why);
    return false;
  }

  std::string EntryName() const { return "entry " + std::to_string(entryCount_); }

  // A member named twice is refused: the reader would have to pick one, and a collector another.
  bool Mark(CFrame& frame, int index, const std::string& what) {
    const unsigned bit = 1u << index;
    if (frame.seen & bit) return Fail(what + " given twice");
    frame.seen |= bit;
    return true;
  }

  bool Open(Level level) {
    if (static_cast<int>(frames_.size()) >= kFleetReportMaxDepth) {
      return Fail("nested deeper than a report");
    }
    frames_.push_back(CFrame{level});
    return true;
  }

  // A member the reader does not know: passed over, its containers within the depth.
  bool Skip(const CValue& value) {
    if (value.token == Token::kObject || value.token == Token::kArray) return Open(Level::kOther);
    return true;
  }

  bool Take(const CValue& value) {
    anything_ = true;
    if (frames_.empty()) {
      if (done_) return Fail("not valid JSON");  // not reached: the parser allows one value
      if (value.token != Token::kObject) return Fail("not a JSON object");
      return Open(Level::kDocument);
    }
    switch (frames_.back().level) {
      case Level::kDocument: return TakeDocumentField(value);
      case Level::kChoices: return TakeChoicesField(value);
      case Level::kEntries:
        ++entryCount_;
        if (value.token != Token::kObject) return Fail(EntryName() + " is not an object");
        entry_.path.clear();
        entry_.outcome.clear();
        entry_.detail.clear();
        return Open(Level::kEntry);
      case Level::kEntry: return TakeEntryField(value);
      case Level::kOther: return Skip(value);
    }
    return false;  // not reached: every level is handled above
  }

  static bool IsText(const CValue& value) { return value.token == Token::kText; }

  // The texts below copy the parser's string; each is false, taking nothing, for a value of
  // another type.
  static bool TakeText(const CValue& value, std::string* into) {
    if (!IsText(value)) return false;
    into->assign(*value.text);
    return true;
  }
  static bool TakeTextOrNull(const CValue& value, std::string* into) {
    if (value.token == Token::kNull) {
      into->clear();
      return true;
    }
    return TakeText(value, into);
  }
  static bool TakeTime(const CValue& value, std::string* into) {
    if (IsText(value) && !IsIsoUtcTime(*value.text)) return false;
    return TakeTextOrNull(value, into);
  }

  bool TakeDocumentField(const CValue& value) {
    CFrame& frame = frames_.back();
    const std::string& name = frame.key;
    const int index = IndexOf(kDocumentFields, name);
    if (index < 0) return Skip(value);
    if (!Mark(frame, index, name)) return false;
    std::string ignored;
    if (name == "tool") {
      if (!IsText(value) || *value.text != "QZRemove") return Fail("tool is not \"QZRemove\"");
      return true;
    }
    if (name == "toolVersion" || name == "userName") {
      if (!TakeText(value, name == "userName" ? &run_->userName : &ignored)) {
        return Fail(name + " is not a text");
      }
      return true;
    }
    if (name == "startTime" || name == "endTime") {
      if (!TakeTime(value, name == "endTime" ? &run_->endTime : &ignored)) {
        return Fail(name + " is not a time (YYYY-MM-DDThh:mm:ssZ) or null");
      }
      return true;
    }
    if (name == "computerName") {
      if (!TakeText(value, &run_->computerName)) return Fail("computerName is not a text");
      if (run_->computerName.empty()) return Fail("computerName is empty");
      return true;
    }
    if (name == "choices") {
      if (value.token != Token::kObject) return Fail("choices is not an object");
      return Open(Level::kChoices);
    }
    if (name == "entries") {
      if (value.token != Token::kArray) return Fail("entries is not a list");
      return Open(Level::kEntries);
    }
    if (name == "failureCount") {
      if (value.token != Token::kInteger || value.integer < 0) {
        return Fail("failureCount is not a whole number of 0 or more");
      }
      return true;
    }
    if (name == "backupFolder") {
      if (!TakeTextOrNull(value, &run_->backupFolder))
        return Fail("backupFolder is not a text or null");
      return true;
    }
    // exitCode: a process's exit code is a 32-bit number, written signed or unsigned.
    if (value.token != Token::kInteger ||
        value.integer < std::numeric_limits<std::int32_t>::min() ||
        value.integer > std::numeric_limits<std::uint32_t>::max()) {
      return Fail("exitCode is not a whole number");
    }
    run_->exitCode = value.integer;
    return true;
  }

  bool TakeChoicesField(const CValue& value) {
    CFrame& frame = frames_.back();
    const std::string& name = frame.key;
    const int index = IndexOf(kChoicesFields, name);
    if (index < 0) return Skip(value);
    const std::string what = "choices." + name;
    if (!Mark(frame, index, what)) return false;
    std::string ignored;
    if (name == "mode") {
      if (!IsText(value) || IndexOf(kModes, *value.text) < 0) {
        return Fail("choices.mode is not search, remove or restore");
      }
      run_->mode = *value.text;
      return true;
    }
    if (name == "removalType") {
      if (!IsText(value) || (*value.text != "partial" && *value.text != "complete")) {
        return Fail("choices.removalType is not partial or complete");
      }
      return true;
    }
    if (name == "applicationFiles" || name == "deepScan" || name == "quiet") {
      if (value.token != Token::kBoolean) return Fail(what + " is not true or false");
      return true;
    }
    if (name == "restoreFrom") {
      if (!TakeText(value, &ignored)) return Fail(what + " is not a text");
      return true;
    }
    if (!TakeTextOrNull(value, &ignored)) return Fail(what + " is not a text or null");
    return true;  // logFolder, reportFile
  }

  struct CEntry {
    std::string path;
    std::string outcome;
    std::string detail;
  };

  // Reads an entry's member. Every entry passes here five times: texts for the failures are made
  // only when there is one.
  bool TakeEntryField(const CValue& value) {
    CFrame& frame = frames_.back();
    const int index = IndexOf(kEntryFields, frame.key);
    if (index < 0) return Skip(value);
    const unsigned bit = 1u << index;
    if (frame.seen & bit) return Fail(EntryName() + ": " + frame.key + " given twice");
    frame.seen |= bit;
    std::string ignored;
    switch (index) {
      case 0:  // kind
        if (!TakeText(value, &ignored)) return Fail(EntryName() + ": kind is not a text");
        return true;
      case 1:  // path
        if (!TakeText(value, &entry_.path)) return Fail(EntryName() + ": path is not a text");
        return true;
      case 2:  // outcome
        if (!IsText(value) || IndexOf(kOutcomes, *value.text) < 0) {
          return Fail(EntryName() +
                      ": outcome is not removed, found, failed, scheduled or restored");
        }
        entry_.outcome.assign(*value.text);
        return true;
      case 3:  // detail
        if (!TakeText(value, &entry_.detail)) return Fail(EntryName() + ": detail is not a text");
        return true;
      default:  // stage
        if (value.token != Token::kInteger || value.integer < 0 || value.integer > 9) {
          return Fail(EntryName() + ": stage is not a whole number from 0 to 9");
        }
        return true;
    }
  }

  // The first of names whose bit is not in seen, or null when every one is there.
  template <std::size_t N>
  static const char* Missing(const char* const (&names)[N], unsigned seen) {
    for (std::size_t i = 0; i < N; ++i) {
      if ((seen & (1u << i)) == 0) return names[i];
    }
    return nullptr;
  }

  bool EndEntry(unsigned seen) {
    if (const char* missing = Missing(kEntryFields, seen)) {
      return Fail(EntryName() + " has no " + missing);
    }
    if (entry_.outcome == "removed") {
      ++run_->removed;
      return true;
    }
    if (entry_.outcome == "found") ++run_->found;
    if (entry_.outcome == "scheduled") ++run_->scheduled;
    if (entry_.outcome == "restored") ++run_->restored;
    if (entry_.outcome == "failed") {
      ++run_->failed;
      ++run_->failureDetails[entry_.detail];
    }
    const std::string user = UserOfPath(entry_.path);
    if (!user.empty()) ++run_->userTraces[user];
    return true;
  }

  bool End() {
    const CFrame frame = std::move(frames_.back());
    frames_.pop_back();
    switch (frame.level) {
      case Level::kEntry: return EndEntry(frame.seen);
      case Level::kChoices:
        if ((frame.seen & 1u) == 0) return Fail("choices has no mode");
        return true;
      case Level::kDocument: {
        done_ = true;
        if (const char* missing = Missing(kDocumentFields, frame.seen)) {
          return Fail(std::string("no ") + missing);
        }
        return true;
      }
      case Level::kEntries:
      case Level::kOther: return true;
    }
    return true;
  }

  CFleetRun* run_;
  std::vector<CFrame> frames_;
  CEntry entry_;
  std::int64_t entryCount_ = 0;
  bool anything_ = false;
  bool done_ = false;
  std::string why_;
};

// The length of the UTF-8 sequence that begins with lead, or 0 for a byte no sequence begins with.
std::size_t SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;  // a continuation byte, an overlong two-byte lead (C0, C1), or beyond U+10FFFF
}

}  // namespace

const char* FleetStateName(FleetState state) {
  switch (state) {
    case FleetState::kFailed: return "failed";
    case FleetState::kRestartNeeded: return "restart needed";
    case FleetState::kTracesFound: return "traces found";
    case FleetState::kNotRun: return "not run";
    case FleetState::kCleaned: return "cleaned";
    case FleetState::kClean: return "clean";
    case FleetState::kUnreadable: return "unreadable report";
  }
  return "unreadable report";  // not reached: every state is named above
}

bool FleetStateOfRun(const std::string& mode, std::int64_t exitCode, FleetState* state,
                     std::string* reason) {
  reason->clear();
  switch (exitCode) {
    case 1603: *state = FleetState::kFailed; return true;
    case 3010: *state = FleetState::kRestartNeeded; return true;
    case 87:
      *state = FleetState::kNotRun;
      *reason = "invalid command line";
      return true;
    case 1602:
      *state = FleetState::kNotRun;
      *reason = "the window was closed before the pass was complete";
      return true;
    case 1618:
      *state = FleetState::kNotRun;
      *reason = "another instance of the tool was running";
      return true;
    case 1622:
      *state = FleetState::kNotRun;
      *reason = "the log's folder could not be made or trusted";
      return true;
    default: break;
  }
  if (mode == "search" && (exitCode == 0 || exitCode == 1)) {
    *state = exitCode == 0 ? FleetState::kClean : FleetState::kTracesFound;
    return true;
  }
  if (mode == "remove" && exitCode == 0) {
    *state = FleetState::kCleaned;
    return true;
  }
  // A restore that worked puts back what a removal took: the product's traces are there again.
  if (mode == "restore" && exitCode == 0) {
    *state = FleetState::kTracesFound;
    *reason = "restored from a backup";
    return true;
  }
  return false;
}

std::size_t Utf8SequenceAt(const char* text, std::size_t size) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  if (size == 0) return 0;
  const unsigned char lead = bytes[0];
  const std::size_t length = SequenceLength(lead);
  if (length == 0 || length > size) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if ((bytes[k] & 0xC0) != 0x80) return 0;
  }
  if (length >= 3) {
    const unsigned char second = bytes[1];
    // Overlong three- and four-byte forms, the surrogates, and code points above U+10FFFF.
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second >= 0xA0) ||
        (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second >= 0x90)) {
      return 0;
    }
  }
  return length;
}

std::size_t FirstInvalidUtf8(const char* text, std::size_t size) {
  std::size_t i = 0;
  while (i < size) {
    // ASCII, most of any report, a byte at a time without the checks below.
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    const std::size_t length = Utf8SequenceAt(text + i, size - i);
    if (length == 0) return i;
    i += length;
  }
  return std::string::npos;
}

bool ReadFleetReport(const char* bytes, std::size_t size, CFleetRun* run, std::string* why) {
  const std::string reportName = run->reportName;
  *run = CFleetRun();
  run->reportName = reportName;
  if (size > kFleetReportMaxBytes) {
    *why = "larger than 64 MiB";
    return false;
  }
  const std::size_t invalid = FirstInvalidUtf8(bytes, size);
  if (invalid != std::string::npos) {
    *why = "not valid UTF-8 at byte " + std::to_string(invalid + 1);
    return false;
  }
  CReportReader reader(run);
  if (!Json::sax_parse(bytes, bytes + size, &reader)) {
    *why = reader.Why().empty() ? "not valid JSON" : reader.Why();
    return false;
  }
  if (!FleetStateOfRun(run->mode, run->exitCode, &run->state, &run->reason)) {
    *why = "exit code " + std::to_string(run->exitCode) + " does not end a " + run->mode;
    return false;
  }
  return true;
}
