#pragma once
// The changes a sweep run writes into a file.
//
// A field is a value the player's readers read: its byte offset in the
// file, its width and the record member it fills. A single run sets a unit
// (a field alone, or every field of one role) to each extreme of its width;
// a pair run sets two fields, or two blocks of two neighbouring fields, to
// one of the pair's kinds of values. Every change is as wide as its field,
// the fields of a block each at its own width, so that a run leaves every
// other byte of the file where it was. Values are little-endian; an 8-byte
// field is a double; System.ini's values are texts.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace sweep {

struct sField {
  std::size_t offset = 0;
  int width = 0;     // bytes: 1, 2, 4, 8 (a double); for System.ini the value's length
  std::string role;  // the record member it fills (cReadWatcher); empty: a value of its own
  bool operator<(const sField& other) const { return std::tie(offset, width) < std::tie(other.offset, other.width); }
};

// The fields changed together: every field of one role (one member of every
// record of a class in the file, every element of a fixed array, the values
// of every list of one type), or one field alone.
using tGroup = std::vector<sField>;

// One change of a run: `width` bytes at `offset` become `bytes`.
struct sChange {
  std::size_t offset = 0;
  int width = 0;
  std::string bytes;
};

// The values a field is set to, by kind.
enum eExtreme { kSignedMin, kSignedMax, kAllBits, kZero, kOne };

// The kinds of a pair's two fields: both at one end, or at opposite ends (a
// difference of the two, end less start, at its full range). A field at 1
// with another at an end is a switch's, kSwitchKinds.
inline constexpr std::pair<eExtreme, eExtreme> kPairKinds[] = {
    {kSignedMin, kSignedMin}, {kSignedMax, kSignedMax}, {kSignedMin, kSignedMax}, {kSignedMax, kSignedMin}};

// A pair of blocks reaches what takes four fields, two switches and two
// values side by side (an axis's two limits, each switched on, both at one
// end): both blocks at one end, or the first on with the second at an end.
// The ends apart are the pairs' of single fields.
inline constexpr std::pair<eExtreme, eExtreme> kBlockPairKinds[] = {
    {kSignedMin, kSignedMin}, {kSignedMax, kSignedMax}, {kOne, kSignedMin}, {kOne, kSignedMax}};

// A switch (a member whose value is 0 or 1) on, with another member of its
// record at either end: what the switch lets the code use is often far from
// it in the record (a display switch after the boxes it shows), so these
// pairs reach every member, before or after the switch.
inline constexpr std::pair<eExtreme, eExtreme> kSwitchKinds[] = {{kOne, kSignedMin}, {kOne, kSignedMax}};

using tPairKinds = std::span<const std::pair<eExtreme, eExtreme>>;

// Two fields of one record changed together, or two blocks of two
// neighbouring fields each (a block's fields take one kind of value, each
// at its own width), with the kinds the two sides take (kPairKinds,
// kBlockPairKinds or kSwitchKinds).
struct sPair {
  tGroup first;
  tGroup second;
  tPairKinds kinds;
};

// `value`'s low `width` bytes, least significant first.
std::string LittleEndian(std::uint64_t value, int width);

// The bytes of `kind` for `field`: for an integer the signed minimum, the
// signed maximum, all bits set, zero or one of its width; for a double the
// infinities, not a number, zero or one; for System.ini (`text`) the texts
// of the 32-bit extremes.
std::string ExtremeValue(const sField& field, bool text, eExtreme kind);

// The changes of each single run of `unit`: every field at each extreme of
// the unit's width (for a double not a number, both infinities, the largest
// finite values of each sign and zero; for System.ini numbers past the
// 32-bit range too), leaving out a value every field already holds in
// `original`, the file's bytes. A unit's fields fill one role, so they share
// a width; a sweep's run list is checked for changes as wide as their
// fields before it runs.
std::vector<std::vector<sChange>> SingleRunChanges(const tGroup& unit, const std::string& original, bool text);

// The changes of each run of `pair`, one a kind, in file order; a kind
// that leaves a side as `original` holds it is one of the single runs and
// is left out.
std::vector<std::vector<sChange>> PairRunChanges(const sPair& pair, const std::string& original, bool text);

}  // namespace sweep
