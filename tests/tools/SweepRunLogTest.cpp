// The data sweep's reading of a run's log: which report is the run's
// finding, and its key. The logs are shaped as the sanitizers and the
// sweep's watchdog write them.

#include <gtest/gtest.h>

#include <string>

#include "RunLog.h"

namespace {

const char* const kPlayerStart = "kestrova: game folder /tmp/w0\n";

// A slow frame stopped in the player's own code, and one stopped in the
// sound font's load under the first MIDI tune.
const char* const kSlowInStage =
    "SWEEP-SLOW: frame 40 took more than 1.0 s of processor time\n"
    "    #0 0x55d0 in __sanitizer_print_stack_trace /build/libsanitizer/asan/asan_stack.cpp:31:3\n"
    "    #1 0x55d1 in (anonymous namespace)::OnSlow(int) /home/k/tools/sweep/DataSweep.cpp:530:3\n"
    "    #2 0x55d2 in world::cStage::MoveBlocks() /home/k/src/world/Stage.cpp:812:9\n"
    "    #3 0x55d3 in world::cStage::Frame() /home/k/src/world/Stage.cpp:90:3\n"
    "\n";
const char* const kSlowInSoundFont =
    "SWEEP-SLOW: frame 2 took more than 1.0 s of processor time\n"
    "    #0 0x55d0 in __sanitizer_print_stack_trace /build/libsanitizer/asan/asan_stack.cpp:31:3\n"
    "    #1 0x55d1 in (anonymous namespace)::OnSlow(int) /home/k/tools/sweep/DataSweep.cpp:530:3\n"
    "    #2 0x7f10 in fluid_synth_sfload (/lib/x86_64-linux-gnu/libfluidsynth.so.3+0x4a2b1)\n"
    "    #3 0x55d4 in plat::sFluidCore::Start(std::string const&) /home/k/src/platform/MidiSynth.cpp:52:7\n"
    "    #4 0x55d5 in sound::cMusic::Play(int) /home/k/src/sound/Music.cpp:140:5\n"
    "\n";
const char* const kOverflow =
    "/home/k/src/world/CharaDraw.cpp:211:30: runtime error: signed integer overflow: 2147483600 + 100 cannot be "
    "represented in type 'int'\n"
    "    #0 0x55e0 in world::DrawMarks() /home/k/src/world/CharaDraw.cpp:211:30\n"
    "\n";
const char* const kHeapOverflow =
    "==4242==ERROR: AddressSanitizer: heap-buffer-overflow on address 0x6020 at pc 0x55f0 bp 0x7ff sp 0x7fe\n"
    "READ of size 4 at 0x6020 thread T0\n"
    "    #0 0x55f0 in data::cFlow::Read(data::cReader&) /home/k/src/data/Flow.cpp:77:12\n"
    "    #1 0x55f1 in data::LoadCharaData() /home/k/src/data/CharaData.cpp:30:5\n"
    "\n";
const char* const kHang =
    "SWEEP-HANG: frame 300 made no progress for 20 s\n"
    "    #0 0x55d0 in __sanitizer_print_stack_trace /build/libsanitizer/asan/asan_stack.cpp:31:3\n"
    "    #1 0x55e5 in world::cFlowRunner::Step() /home/k/src/world/FlowRunner.cpp:64:5\n"
    "\n";
const char* const kEnd = "SWEEP-CPU 0.0100\nSWEEP-CPU 0.0200\nSWEEP-END: result 0 at frame 600 \n";

struct sLogCase {
  const char* name;
  std::string log;
  bool found;
  const char* key;
};

TEST(SweepRunLogTest, TheFindingIsTheFirstFaultOrElseTheFirstSlowFrameThatIsNotTheSoundFontsLoad) {
  const std::string stageSlow = "src/world/Stage.cpp:812:9 world::cStage::MoveBlocks slow";
  const sLogCase cases[] = {
      {"a clean run", std::string(kPlayerStart) + kEnd, false, ""},
      {"an overflow, its values left out", std::string(kPlayerStart) + kOverflow, true,
       "src/world/CharaDraw.cpp:211:30 signed integer overflow"},
      {"an ASan report, at its first project frame", std::string(kPlayerStart) + kHeapOverflow, true,
       "src/data/Flow.cpp:77:12 data::cFlow::Read AddressSanitizer: heap-buffer-overflow"},
      {"a hang", std::string(kPlayerStart) + kHang, true, "src/world/FlowRunner.cpp:64:5 world::cFlowRunner::Step hang"},
      {"a slow frame, at its innermost project frame", std::string(kPlayerStart) + kSlowInStage + kEnd, true,
       stageSlow.c_str()},
      {"the sound font's load alone", std::string(kPlayerStart) + kSlowInSoundFont + kEnd, false, ""},
      {"a slow frame, then the sound font's load", std::string(kPlayerStart) + kSlowInStage + kSlowInSoundFont + kEnd,
       true, stageSlow.c_str()},
      {"the sound font's load, then a slow frame", std::string(kPlayerStart) + kSlowInSoundFont + kSlowInStage + kEnd,
       true, stageSlow.c_str()},
      {"a fault after a slow frame", std::string(kPlayerStart) + kSlowInStage + kOverflow, true,
       "src/world/CharaDraw.cpp:211:30 signed integer overflow"},
      {"a fault after the sound font's load", std::string(kPlayerStart) + kSlowInSoundFont + kHang, true,
       "src/world/FlowRunner.cpp:64:5 world::cFlowRunner::Step hang"},
  };
  for (const sLogCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string key;
    EXPECT_EQ(sweep::FindingKey(c.log, key), c.found);
    if (c.found) {
      EXPECT_EQ(key, c.key);
    }
  }
}

}  // namespace
