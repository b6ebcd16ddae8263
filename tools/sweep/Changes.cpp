#include "Changes.h"

#include <algorithm>
#include <functional>

namespace sweep {

namespace {

constexpr eExtreme kSingleKinds[] = {kSignedMin, kSignedMax, kAllBits, kZero};

// The value of `kind` for an integer of `width` bytes.
std::uint64_t IntegerExtreme(int width, eExtreme kind) {
  const std::uint64_t all = width == 8 ? ~0ull : (1ull << (8 * width)) - 1;
  const std::uint64_t sign = 1ull << (8 * width - 1);
  switch (kind) {
    case kSignedMin: return sign;
    case kSignedMax: return sign - 1;
    case kAllBits: return all;
    case kOne: return 1;
    default: return 0;
  }
}

// The doubles a field of 8 bytes is set to: not a number, both infinities,
// the largest finite values and zero.
constexpr std::uint64_t kNotANumber = 0x7ff8000000000000ull;
constexpr std::uint64_t kPlusInfinity = 0x7ff0000000000000ull;
constexpr std::uint64_t kMinusInfinity = 0xfff0000000000000ull;
constexpr std::uint64_t kDoubleOne = 0x3ff0000000000000ull;
constexpr std::uint64_t kDoubleExtremes[] = {kNotANumber, kPlusInfinity, kMinusInfinity,
                                             0x7fefffffffffffffull, 0xffefffffffffffffull, 0};

// A double's value of `kind`: the ends are the infinities, all bits not a
// number.
std::uint64_t DoubleExtreme(eExtreme kind) {
  switch (kind) {
    case kSignedMin: return kMinusInfinity;
    case kSignedMax: return kPlusInfinity;
    case kAllBits: return kNotANumber;
    case kOne: return kDoubleOne;
    default: return 0;
  }
}

// System.ini's values: the extremes of a 32-bit value and numbers past them.
const char* const kIniExtremes[] = {"-2147483648", "2147483647", "4294967295", "0", "-1", "99999999999999999999"};

// A System.ini value's text of `kind`.
const char* IniExtreme(eExtreme kind) {
  switch (kind) {
    case kSignedMin: return kIniExtremes[0];
    case kSignedMax: return kIniExtremes[1];
    case kAllBits: return kIniExtremes[2];
    case kOne: return "1";
    default: return kIniExtremes[3];
  }
}

// The byte strings a single unit is set to.
std::vector<std::string> SingleValues(const sField& field, bool text) {
  std::vector<std::string> values;
  if (text) {
    for (const char* value : kIniExtremes) values.emplace_back(value);
  } else if (field.width == 8) {
    for (std::uint64_t bits : kDoubleExtremes) values.push_back(LittleEndian(bits, 8));
  } else {
    for (eExtreme kind : kSingleKinds) values.push_back(ExtremeValue(field, false, kind));
  }
  return values;
}

// Adds the changes that set every field of `group` to its `value` to
// `changes`; true unless every field already holds its value.
bool SetGroup(const tGroup& group, const std::string& original,
              const std::function<std::string(const sField&)>& value, std::vector<sChange>& changes) {
  bool changed = false;
  for (const sField& field : group) {
    const std::string bytes = value(field);
    changed = changed || original.compare(field.offset, static_cast<std::size_t>(field.width), bytes) != 0;
    changes.push_back({field.offset, field.width, bytes});
  }
  return changed;
}

}  // namespace

std::string LittleEndian(std::uint64_t value, int width) {
  std::string bytes(static_cast<std::size_t>(width), '\0');
  for (int i = 0; i < width; ++i) bytes[static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i));
  return bytes;
}

std::string ExtremeValue(const sField& field, bool text, eExtreme kind) {
  if (text) return IniExtreme(kind);
  if (field.width == 8) return LittleEndian(DoubleExtreme(kind), 8);
  return LittleEndian(IntegerExtreme(field.width, kind), field.width);
}

std::vector<std::vector<sChange>> SingleRunChanges(const tGroup& unit, const std::string& original, bool text) {
  std::vector<std::vector<sChange>> runs;
  for (const std::string& value : SingleValues(unit.front(), text)) {
    std::vector<sChange> changes;
    if (SetGroup(unit, original, [&value](const sField&) { return value; }, changes)) runs.push_back(changes);
  }
  return runs;
}

std::vector<std::vector<sChange>> PairRunChanges(const sPair& pair, const std::string& original, bool text) {
  std::vector<std::vector<sChange>> runs;
  for (const auto& [firstKind, secondKind] : pair.kinds) {
    const auto at = [text](eExtreme kind) {
      return [text, kind](const sField& field) { return ExtremeValue(field, text, kind); };
    };
    std::vector<sChange> changes;
    if (!SetGroup(pair.first, original, at(firstKind), changes) ||
        !SetGroup(pair.second, original, at(secondKind), changes)) {
      continue;
    }
    std::sort(changes.begin(), changes.end(), [](const sChange& a, const sChange& b) { return a.offset < b.offset; });
    runs.push_back(std::move(changes));
  }
  return runs;
}

}  // namespace sweep
