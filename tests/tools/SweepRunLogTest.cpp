// The data sweep's reading of a run's log: which report is the run's
// finding, its key, and where its report begins. The logs are shaped as the
// sanitizer build's runs write them (frames at -g1 carry no column,
// libraries' frames no line), with the checkout at kRoot.

#include <gtest/gtest.h>

#include <string>

#include "RunLog.h"

namespace {

// The checkout root given to FindingIn. A frame counts as the player's only when its file lies
// under this root's src/, and keys give paths relative to it, so a frame under kRoot +
// "/src/platform/FileBytes.cpp:70" shows up in a key as "src/platform/FileBytes.cpp:70".
const std::string kRoot = "/home/k/src/kestrova";

// A start-up line that every case puts before its report, so a finding never begins at offset 0
// and has to be found past text that is not a report.
const std::string kPlayerStart = "kestrova: game folder /tmp/w0\n";

// A slow load stopped in the title's pictures: the sanitizers' own frames
// and the sweep's handler come first, inlined frames have no parameters.
const std::string kSlowInTitle =
    "SWEEP-SLOW: frame 0 took more than 1.0 s of processor time\n"
    "    #0 0x7f1a96ac476a in __sanitizer_print_stack_trace ../../../../src/libsanitizer/asan/asan_stack.cpp:87\n"
    "    #1 0x55c6d4795526 in OnSlow " + kRoot + "/tools/sweep/DataSweep.cpp:537\n"
    "    #2 0x7f1a95a5a04f  (/lib/x86_64-linux-gnu/libc.so.6+0x3c04f)\n"
    "    #3 0x7f1a95b8c0b9 in __memset_avx512_unaligned_erms ../sysdeps/x86_64/multiarch/memset-vec-unaligned-erms.S:235\n"
    "    #4 0x55c6d545a4dd in std::vector<unsigned char, std::allocator<unsigned char> >::vector(unsigned long, "
    "std::allocator<unsigned char> const&) /usr/include/c++/12/bits/stl_vector.h:553\n"
    "    #5 0x55c6d545a4dd in plat::ReadFileBytes(std::basic_string_view<char, std::char_traits<char> >, unsigned long, "
    "std::vector<unsigned char, std::allocator<unsigned char> >&) " + kRoot + "/src/platform/FileBytes.cpp:70\n"
    "    #6 0x55c6d5291067 in cPictureCache::LoadInRoom(std::__cxx11::basic_string<char, std::char_traits<char>, "
    "std::allocator<char> > const&, unsigned long*) " + kRoot + "/src/graphics/PictureCache.cpp:53\n"
    "\n";
// Frames #2 and #3 share one address because #2 is an inlined lambda printed as "operator()". The
// expected key keeps that printed name, cut to "operator", rather than the cScene::RunSteps frame
// that holds it.
const std::string kSlowInlined =
    "SWEEP-SLOW: frame 40 took more than 1.0 s of processor time\n"
    "    #0 0x7f1a96ac476a in __sanitizer_print_stack_trace ../../../../src/libsanitizer/asan/asan_stack.cpp:87\n"
    "    #1 0x55c6d4795526 in OnSlow " + kRoot + "/tools/sweep/DataSweep.cpp:537\n"
    "    #2 0x55c6d531aa9b in operator() " + kRoot + "/src/core/Scene.cpp:10\n"
    "    #3 0x55c6d531aa9b in cScene::RunSteps() " + kRoot + "/src/core/Scene.cpp:10\n"
    "\n";
// The project frame sits in an anonymous namespace and ends in const. The expected key keeps
// "(anonymous namespace)::StepFlow" and drops both the parameter list and the qualifier.
const std::string kHang =
    "SWEEP-HANG: frame 300 made no progress for 20 s\n"
    "    #0 0x7f1a96ac476a in __sanitizer_print_stack_trace ../../../../src/libsanitizer/asan/asan_stack.cpp:87\n"
    "    #1 0x55c6d4795600 in OnHang " + kRoot + "/tools/sweep/DataSweep.cpp:544\n"
    "    #2 0x55e5e1230000 in (anonymous namespace)::StepFlow(cFlowRunner&, int) const " + kRoot +
    "/src/flow/FlowRunner.cpp:64\n"
    "\n";
// The first two frames are in the sanitizer and the standard library, so the key has to come from
// frame #2 under src/data. The hex sizes in the headline become N in the key, and "(thread T0)" is
// left out.
const std::string kAllocationTooBig =
    "=================================================================\n"
    "==10932==ERROR: AddressSanitizer: requested allocation size 0x20bde7364000 (0x20bde7365000 after adjustments for "
    "alignment, red zones etc.) exceeds maximum supported size of 0x10000000000 (thread T0)\n"
    "    #0 0x7f11670b9518 in operator new(unsigned long) ../../../../src/libsanitizer/asan/asan_new_delete.cpp:95\n"
    "    #1 0x55f0a0000010 in std::vector<int, std::allocator<int> >::vector(unsigned long) "
    "/usr/include/c++/12/bits/stl_vector.h:553\n"
    "    #2 0x55f0a0000020 in cFlow::Read(cByteReader&) " + kRoot + "/src/data/Flow.cpp:77\n"
    "\n";
// Only processor-time lines and the end line, with no fault, hang or slow marker. A log made of
// kPlayerStart and this text therefore gives no finding.
const std::string kEnd = "SWEEP-CPU 0.0100\nSWEEP-CPU 0.0200\nSWEEP-END: result 0 at frame 600 \n";

// Builds a one-frame runtime-error report at a fixed line and column. Only the values change from
// case to case, and the key puts N in place of each number, so "2147483600 + 100" and "1 +
// 2147483647" give the same key.
std::string Overflow(const char* values) {
  // The report opens with the absolute path. That is why the expected report start is kRoot
  // followed by the file's prefix, while the key strips kRoot and keeps the line and column.
  return kRoot + "/src/world/CharaDraw.cpp:211:30: runtime error: signed integer overflow: " + values +
         " cannot be represented in type 'int'\n"
         "    #0 0x55e0 in DrawMarks " + kRoot + "/src/world/CharaDraw.cpp:211\n\n";
}

// One log and what FindingIn must give for it: whether there is a finding, its key, and the text
// found at finding.at.
struct sLogCase {
  const char* name;
  std::string log;
  bool found;
  std::string key;
  std::string reportStart;  // the finding's report begins with this
};

TEST(SweepRunLogTest, TheFindingIsTheFirstFaultOrHangElseTheFirstSlowFrameAndItsReportBeginsAtIt) {
  const std::string titleSlow = "src/platform/FileBytes.cpp:70 plat::ReadFileBytes slow";
  const std::string overflow = "src/world/CharaDraw.cpp:211:30 signed integer overflow: N + N cannot be represented "
                               "in type 'int'";
  // The cases show the order of precedence. A fault or a hang anywhere wins over a slow frame
  // logged before it, and of two slow frames the first wins, even when the later one has the
  // longer stack.
  const sLogCase cases[] = {
      {"a clean run", kPlayerStart + kEnd, false, "", ""},
      {"an overflow", kPlayerStart + Overflow("2147483600 + 100"), true, overflow, kRoot + "/src/world/CharaDraw"},
      {"an ASan report, at its first frame in the player's code", kPlayerStart + kAllocationTooBig, true,
       "src/data/Flow.cpp:77 cFlow::Read AddressSanitizer: requested allocation size N (N after adjustments for "
       "alignment, red zones etc.) exceeds maximum supported size of N",
       "==10932==ERROR"},
      {"a hang, its function without its parameters", kPlayerStart + kHang, true,
       "src/flow/FlowRunner.cpp:64 (anonymous namespace)::StepFlow hang", "SWEEP-HANG"},
      {"a slow load", kPlayerStart + kSlowInTitle + kEnd, true, titleSlow, "SWEEP-SLOW: frame 0"},
      {"an inlined frame, named as printed", kPlayerStart + kSlowInlined + kEnd, true,
       "src/core/Scene.cpp:10 operator slow", "SWEEP-SLOW: frame 40"},
      {"the first of two slow frames", kPlayerStart + kSlowInlined + kSlowInTitle + kEnd, true,
       "src/core/Scene.cpp:10 operator slow", "SWEEP-SLOW: frame 40"},
      {"a fault after a slow frame", kPlayerStart + kSlowInTitle + Overflow("1 + 2147483647"), true, overflow,
       kRoot + "/src/world/CharaDraw"},
      {"a hang after a slow frame", kPlayerStart + kSlowInTitle + kHang, true,
       "src/flow/FlowRunner.cpp:64 (anonymous namespace)::StepFlow hang", "SWEEP-HANG"},
  };
  for (const sLogCase& c : cases) {
    SCOPED_TRACE(c.name);
    sweep::sLogFinding finding;
    // An ASSERT, so a wrong found flag ends the test before key and at are read from a finding
    // that was never filled.
    ASSERT_EQ(sweep::FindingIn(c.log, kRoot, finding), c.found);
    if (c.found) {
      EXPECT_EQ(finding.key, c.key);
      // Only reportStart.size() characters at finding.at are compared. On a mismatch, 40
      // characters from that offset show where the reading landed.
      EXPECT_EQ(c.log.compare(finding.at, c.reportStart.size(), c.reportStart), 0) << c.log.substr(finding.at, 40);
    }
  }
}

// The sweep sets a field to each end of its range, so one fault shows with
// many values: each must give the fault's one key.
TEST(SweepRunLogTest, AFaultsKeyIsTheSameWhateverItsValues) {
  // inf, -inf, nan, -nan, 1e+300 and -1.79769e+308 must all become N. The number replacement
  // therefore has to take signs, these words and exponents as well as plain digits.
  const std::string floatToInt = "src/flow/Move.cpp:3:72 N is outside the range of representable values of type 'int'";
  // Numbers inside the type are replaced too: "shift exponent 40 is too large for 32-bit type
  // 'int'" becomes "shift exponent N is too large for N-bit type 'int'".
  const std::string shift = "src/flow/Move.cpp:4:55 shift exponent N is too large for N-bit type 'int'";
  // A negative index and the array bound both become N, so index 5 and index -7 into 'int [4]'
  // share one key.
  const std::string index = "src/flow/Move.cpp:5:81 index N out of bounds for type 'int [N]'";
  const struct {
    const char* report;
    std::string key;
  } cases[] = {
      {"3:72: runtime error: inf is outside the range of representable values of type 'int'", floatToInt},
      {"3:72: runtime error: -inf is outside the range of representable values of type 'int'", floatToInt},
      {"3:72: runtime error: nan is outside the range of representable values of type 'int'", floatToInt},
      {"3:72: runtime error: -nan is outside the range of representable values of type 'int'", floatToInt},
      {"3:72: runtime error: 1e+300 is outside the range of representable values of type 'int'", floatToInt},
      {"3:72: runtime error: -1.79769e+308 is outside the range of representable values of type 'int'", floatToInt},
      {"4:55: runtime error: shift exponent 32 is too large for 32-bit type 'int'", shift},
      {"4:55: runtime error: shift exponent 40 is too large for 32-bit type 'int'", shift},
      {"5:81: runtime error: index 5 out of bounds for type 'int [4]'", index},
      {"5:81: runtime error: index -7 out of bounds for type 'int [4]'", index},
      {"6:9: runtime error: load of value 190, which is not a valid value for type 'bool'",
       "src/flow/Move.cpp:6:9 load of value N, which is not a valid value for type 'bool'"},
      {"7:1: runtime error: left shift of 0x7fffffff by 1 places cannot be represented in type 'uint32_t'",
       "src/flow/Move.cpp:7:1 left shift of N by N places cannot be represented in type 'uint32_t'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.report);
    sweep::sLogFinding finding;
    // Each report starts at the line and column, so the full path and a trailing newline are added
    // here to make a one-line runtime-error report under kRoot's src/.
    ASSERT_TRUE(sweep::FindingIn(kRoot + "/src/flow/Move.cpp:" + c.report + "\n", kRoot, finding));
    EXPECT_EQ(finding.key, c.key);
  }
}

// ASan's report of one fault on another thread, or at another address.
TEST(SweepRunLogTest, AnASanKeyHoldsNoThreadOrAddress) {
  std::string onAnotherThread = kAllocationTooBig;
  // Replaces exactly the 11 characters of "(thread T0)". The keys are expected to match, so the
  // thread is not part of the key.
  onAnotherThread.replace(onAnotherThread.find("(thread T0)"), 11, "(thread T3)");
  sweep::sLogFinding first;
  sweep::sLogFinding second;
  ASSERT_TRUE(sweep::FindingIn(kAllocationTooBig, kRoot, first));
  ASSERT_TRUE(sweep::FindingIn(onAnotherThread, kRoot, second));
  EXPECT_EQ(first.key, second.key);
  // The key keeps only the error's kind. The address, the pc, bp and sp values, and the READ line
  // with its size and thread all drop out.
  const std::string useAfterFree =
      "==7==ERROR: AddressSanitizer: heap-use-after-free on address 0x602000000010 at pc 0x55f0 bp 0x7ff sp 0x7fe\n"
      "READ of size 4 at 0x602000000010 thread T0\n"
      "    #0 0x55f0a0000020 in cFlow::Read(cByteReader&) " + kRoot + "/src/data/Flow.cpp:77\n\n";
  // first is used again here, and FindingIn writes a new key into it, as the expectation below
  // shows.
  ASSERT_TRUE(sweep::FindingIn(useAfterFree, kRoot, first));
  EXPECT_EQ(first.key, "src/data/Flow.cpp:77 cFlow::Read AddressSanitizer: heap-use-after-free");
}

// A fault's place is in its own stack: where ASan's memory was freed, in
// the stack after it, is not where the fault is.
TEST(SweepRunLogTest, TheKeysFrameIsFromTheReportsOwnStack) {
  // The fault's own stack has only a tools/ frame. The src/sound frame belongs to the "freed by"
  // stack after the blank line and must not be taken, so the key falls back to "(no project
  // frame)".
  const std::string inRunnerFreedByPlayer =
      "==7==ERROR: AddressSanitizer: heap-use-after-free on address 0x602000000010 at pc 0x55f0 bp 0x7ff sp 0x7fe\n"
      "READ of size 8 at 0x602000000010 thread T0\n"
      "    #0 0x55f0a0000020 in runner::RunHeadless(runner::sRunOptions const&) " + kRoot +
      "/tools/runner/HeadlessRun.cpp:549\n"
      "\n"
      "0x602000000010 is located 0 bytes inside of 16-byte region [0x602000000010,0x602000000020)\n"
      "freed by thread T0 here:\n"
      "    #0 0x7f11670b9518 in operator delete(void*) ../../../../src/libsanitizer/asan/asan_new_delete.cpp:152\n"
      "    #1 0x55f0a0000030 in cBgmManager::Release() " + kRoot + "/src/sound/BgmManager.cpp:35\n\n";
  sweep::sLogFinding finding;
  ASSERT_TRUE(sweep::FindingIn(inRunnerFreedByPlayer, kRoot, finding));
  EXPECT_EQ(finding.key, "(no project frame) AddressSanitizer: heap-use-after-free");
}

// The checkout's own path may hold "/src/" or a space: only its src/ is the
// player's.
TEST(SweepRunLogTest, OnlyFramesUnderTheCheckoutsSrcAreThePlayers) {
  // A checkout path with a space in it. Frame parsing must not split the path there, or the file
  // would not be found under this root's src/.
  const std::string spaced = "/home/k/my work/kestrova";
  const std::string inSpacedCheckout =
      "SWEEP-HANG: frame 3 made no progress for 20 s\n"
      "    #1 0x55c6d4795600 in OnHang " + spaced + "/tools/sweep/DataSweep.cpp:544\n"
      "    #2 0x55e5e1230000 in cFlowRunner::Step(int) " + spaced + "/src/flow/FlowRunner.cpp:64\n\n";
  sweep::sLogFinding spacedFinding;
  ASSERT_TRUE(sweep::FindingIn(inSpacedCheckout, spaced, spacedFinding));
  EXPECT_EQ(spacedFinding.key, "src/flow/FlowRunner.cpp:64 cFlowRunner::Step hang");

  // No frame lies under kRoot's src/. The sanitizer's path holds "/src/" but not under kRoot, the
  // handler and runner are under tools/, and the library frame has no line, so the key falls back
  // to "(no project frame) hang".
  const std::string handlerOnly =
      "SWEEP-HANG: frame 3 made no progress for 20 s\n"
      "    #0 0x7f1a96ac476a in __sanitizer_print_stack_trace ../../../../src/libsanitizer/asan/asan_stack.cpp:87\n"
      "    #1 0x55c6d4795600 in OnHang " + kRoot + "/tools/sweep/DataSweep.cpp:544\n"
      "    #2 0x55c6d4795700 in runner::RunHeadless(runner::sRunOptions const&) " + kRoot +
      "/tools/runner/HeadlessRun.cpp:549\n"
      "    #3 0x7f10aa000000 in fluid_synth_sfload (/lib/x86_64-linux-gnu/libfluidsynth.so.3+0x3923c)\n\n";
  sweep::sLogFinding finding;
  ASSERT_TRUE(sweep::FindingIn(handlerOnly, kRoot, finding));
  EXPECT_EQ(finding.key, "(no project frame) hang");
  // Frame #0 of kSlowInTitle also has "/src/" in its path, yet the key names FileBytes, the first
  // frame under kRoot + "/src/". Reusing finding also shows that a new result replaces the earlier
  // one.
  ASSERT_TRUE(sweep::FindingIn(kPlayerStart + kSlowInTitle, kRoot, finding));
  EXPECT_EQ(finding.key, "src/platform/FileBytes.cpp:70 plat::ReadFileBytes slow");
}

}  // namespace
