// The bytes the sweep's runs write: each field at an extreme of its own
// width, so that a run leaves the rest of the file where it lay, and no run
// that changes nothing.

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "Changes.h"

namespace {

std::string Bytes(std::initializer_list<std::uint8_t> bytes) { return std::string(bytes.begin(), bytes.end()); }

// A change as offset, width and bytes, to compare whole.
struct sWritten {
  std::size_t offset;
  int width;
  std::string bytes;
  bool operator==(const sWritten&) const = default;
};

std::vector<std::vector<sWritten>> Written(const std::vector<std::vector<sweep::sChange>>& runs) {
  std::vector<std::vector<sWritten>> written;
  for (const auto& run : runs) {
    written.emplace_back();
    for (const sweep::sChange& change : run) written.back().push_back({change.offset, change.width, change.bytes});
  }
  return written;
}

void PrintTo(const sWritten& w, std::ostream* os) {
  *os << "{" << w.offset << ", " << w.width << ", " << ::testing::PrintToString(w.bytes) << "}";
}

const std::string kNegInfinity = Bytes({0, 0, 0, 0, 0, 0, 0xf0, 0xff});
const std::string kPosInfinity = Bytes({0, 0, 0, 0, 0, 0, 0xf0, 0x7f});

// Two blocks of neighbours of different widths: a byte and an int, then a
// short and a double. Each field takes the kind's value at its own width.
TEST(SweepChangesTest, ABlockPairWritesEachFieldAtItsOwnWidth) {
  const sweep::sPair pair{{{0, 1, ""}, {1, 4, ""}}, {{5, 2, ""}, {7, 8, ""}}, sweep::kBlockPairKinds};
  const std::string zeros(15, '\0');
  const std::vector<std::vector<sWritten>> expected = {
      {{0, 1, Bytes({0x80})}, {1, 4, Bytes({0, 0, 0, 0x80})}, {5, 2, Bytes({0, 0x80})}, {7, 8, kNegInfinity}},
      {{0, 1, Bytes({0x7f})}, {1, 4, Bytes({0xff, 0xff, 0xff, 0x7f})}, {5, 2, Bytes({0xff, 0x7f})}, {7, 8, kPosInfinity}},
      {{0, 1, Bytes({0x01})}, {1, 4, Bytes({0x01, 0, 0, 0})}, {5, 2, Bytes({0, 0x80})}, {7, 8, kNegInfinity}},
      {{0, 1, Bytes({0x01})}, {1, 4, Bytes({0x01, 0, 0, 0})}, {5, 2, Bytes({0xff, 0x7f})}, {7, 8, kPosInfinity}},
  };
  EXPECT_EQ(Written(sweep::PairRunChanges(pair, zeros, false)), expected);
}

// A pair whose side already holds its kind's value is a single run, not a
// pair run; the changes of a pair come in file order, the switch after the
// member it pairs with as before it.
TEST(SweepChangesTest, APairSkipsWhatTheSingleRunsCoverAndWritesInFileOrder) {
  const struct {
    const char* name;
    std::string original;
    std::vector<std::vector<sWritten>> expected;
  } cases[] = {
      {"the switch off", Bytes({0, 0, 0}),
       {{{0, 2, Bytes({0, 0x80})}, {2, 1, Bytes({1})}}, {{0, 2, Bytes({0xff, 0x7f})}, {2, 1, Bytes({1})}}}},
      {"the switch already on", Bytes({0, 0, 1}), {}},
      {"the member already at its minimum", Bytes({0, 0x80, 0}), {{{0, 2, Bytes({0xff, 0x7f})}, {2, 1, Bytes({1})}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const sweep::sPair switchPair{{{2, 1, ""}}, {{0, 2, ""}}, sweep::kSwitchKinds};
    EXPECT_EQ(Written(sweep::PairRunChanges(switchPair, c.original, false)), c.expected);
  }
}

TEST(SweepChangesTest, ASingleUnitTakesEachExtremeOfItsWidthThatChangesIt) {
  const struct {
    const char* name;
    sweep::tGroup unit;
    std::string original;
    bool text;
    std::vector<std::string> values;  // each run's, every field alike
  } cases[] = {
      {"a byte", {{0, 1, ""}}, Bytes({5}), false, {Bytes({0x80}), Bytes({0x7f}), Bytes({0xff}), Bytes({0})}},
      {"two shorts, one at zero", {{0, 2, "a"}, {2, 2, "a"}}, Bytes({0, 0, 7, 0}), false,
       {Bytes({0, 0x80}), Bytes({0xff, 0x7f}), Bytes({0xff, 0xff}), Bytes({0, 0})}},
      {"two shorts, both at zero", {{0, 2, "a"}, {2, 2, "a"}}, Bytes({0, 0, 0, 0}), false,
       {Bytes({0, 0x80}), Bytes({0xff, 0x7f}), Bytes({0xff, 0xff})}},
      {"an int at its maximum", {{0, 4, ""}}, Bytes({0xff, 0xff, 0xff, 0x7f}), false,
       {Bytes({0, 0, 0, 0x80}), Bytes({0xff, 0xff, 0xff, 0xff}), Bytes({0, 0, 0, 0})}},
      {"a double", {{0, 8, ""}}, Bytes({0, 0, 0, 0, 0, 0, 0xf0, 0x3f}), false,
       {Bytes({0, 0, 0, 0, 0, 0, 0xf8, 0x7f}), kPosInfinity, kNegInfinity,
        Bytes({0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xef, 0x7f}), Bytes({0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xef, 0xff}),
        std::string(8, '\0')}},
      {"a System.ini value", {{0, 1, ""}}, "1", true,
       {"-2147483648", "2147483647", "4294967295", "0", "-1", "99999999999999999999"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::vector<sWritten>> expected;
    for (const std::string& value : c.values) {
      expected.emplace_back();
      for (const sweep::sField& field : c.unit) expected.back().push_back({field.offset, field.width, value});
    }
    EXPECT_EQ(Written(sweep::SingleRunChanges(c.unit, c.original, c.text)), expected);
  }
}

}  // namespace
