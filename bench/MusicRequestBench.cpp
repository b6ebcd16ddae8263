// The stage's music request, as an item list's music command makes it: the
// game thread sends it to the main window and waits while the window's own
// procedure starts the tune anew (the old tune stopped, the new one's file
// read and opened). The main thread is a stand-in loop that serves each
// request as it comes, in its sleeps of 1 ms too, as the player's does; the sound is the headless runner's:
// the offline audio device, and FluidSynth with the system's sound font for
// MIDI. Wall time, as the game thread waits.
//
// Each request alternates two tunes of a kind, so each opens its file: the
// sample game's stage tune (Ogg, 8 s at 22050 Hz, 24 KB) and another like
// it, two of 8 s at 44100 Hz and the best quality (the most decoder tables
// to build), of 3 minutes (2.8 MB) and of 10 minutes (9 MB); the sample's
// boss and title tunes (MIDI, 1.4 KB and 0.5 KB), MIDI files of 50 KB,
// 200 KB, 1 MB and 3 MB of notes, and dense ones of 256 KB, 1 MB and 4.6 MB
// whose every event is two bytes long. Beside them in the same run: the request for
// silence (the round trip and a stop), a tune beyond the music database and
// missing files (a report line each), and the sample's stage tune asked for
// again (its decoder kept). Some alternations again after the tune has
// sounded for a second (a MIDI tune then has notes to fade away first; the
// second is rendered untimed), and whole frames of as many requests as a
// frame's item work pays for at their prices (ItemCommandCharge), which
// should take no more than a quarter of a second.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "MainThreadStandIn.h"
#include "SampleMusic.h"
#include "app/MainWnd.h"
#include "app/SoundServices.h"
#include "core/Log.h"
#include "data/Database.h"
#include "data/Progress.h"
#include "flow/FlowCommands.h"
#include "platform/AudioDevice.h"
#include "platform/MidiSynth.h"
#include "platform/OggEncoder.h"
#include "sound/AudioOutput.h"
#include "sound/BgmManager.h"
#include "support/TempFolder.h"
#include "world/Hero.h"
#include "world/StageSetup.h"

namespace {

// The music database of the bench; number 0 is silence.
enum eTune : int {
  TUNE_SILENCE,
  TUNE_SAMPLE_OGG,
  TUNE_SHORT_OGG,
  TUNE_BEST_OGG_A,
  TUNE_BEST_OGG_B,
  TUNE_LONG_OGG_A,
  TUNE_LONG_OGG_B,
  TUNE_TEN_MINUTES_OGG_A,
  TUNE_TEN_MINUTES_OGG_B,
  TUNE_BOSS_MIDI,
  TUNE_TITLE_MIDI,
  TUNE_MIDI_50K_A,
  TUNE_MIDI_50K_B,
  TUNE_MIDI_200K_A,
  TUNE_MIDI_200K_B,
  TUNE_MIDI_1M_A,
  TUNE_MIDI_1M_B,
  TUNE_MIDI_3M_A,
  TUNE_MIDI_3M_B,
  TUNE_DENSE_MIDI_256K_A,
  TUNE_DENSE_MIDI_256K_B,
  TUNE_DENSE_MIDI_1M_A,
  TUNE_DENSE_MIDI_1M_B,
  TUNE_DENSE_MIDI_4600K_A,
  TUNE_DENSE_MIDI_4600K_B,
  TUNE_MISSING_OGG,
  TUNE_MISSING_MIDI,
  TUNE_COUNT,
  TUNE_BEYOND_THE_DATABASE = TUNE_COUNT,
};

const char* const kTuneFiles[TUNE_COUNT] = {
    "",
    "bgm\\Stage.ogg",
    "bgm\\Short.ogg",
    "bgm\\BestA.ogg",
    "bgm\\BestB.ogg",
    "bgm\\LongA.ogg",
    "bgm\\LongB.ogg",
    "bgm\\TenMinutesA.ogg",
    "bgm\\TenMinutesB.ogg",
    "bgm\\Boss.mid",
    "bgm\\Title.mid",
    "bgm\\Midi50kA.mid",
    "bgm\\Midi50kB.mid",
    "bgm\\Midi200kA.mid",
    "bgm\\Midi200kB.mid",
    "bgm\\Midi1mA.mid",
    "bgm\\Midi1mB.mid",
    "bgm\\Midi3mA.mid",
    "bgm\\Midi3mB.mid",
    "bgm\\Dense256kA.mid",
    "bgm\\Dense256kB.mid",
    "bgm\\Dense1mA.mid",
    "bgm\\Dense1mB.mid",
    "bgm\\Dense4600kA.mid",
    "bgm\\Dense4600kB.mid",
    "bgm\\Missing.ogg",
    "bgm\\Missing.mid",
};

void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// `seconds` of stereo: chords of decaying harmonics changing every quarter
// second over a noise burst on each beat, so that the encoder spends on it
// about what it spends on a tune. `transpose` tells two tunes apart.
std::vector<std::uint8_t> EncodeTune(int seconds, int rate, float quality, int transpose) {
  const auto frames = static_cast<std::size_t>(seconds) * static_cast<std::size_t>(rate);
  std::vector<float> samples(frames * 2);
  const int step = rate / 4;
  std::uint32_t noise = 12345u + static_cast<std::uint32_t>(transpose);
  for (std::size_t i = 0; i < frames; ++i) {
    const auto chord = static_cast<int>(i / static_cast<std::size_t>(step));
    const double t = static_cast<double>(i % static_cast<std::size_t>(step)) / rate;
    double value = 0.0;
    for (int voice = 0; voice < 3; ++voice) {
      const int note = 48 + transpose + (chord * 5 + voice * 4) % 24;
      const double f = 440.0 * std::pow(2.0, (note - 69) / 12.0);
      value += 0.12 * std::sin(2.0 * std::numbers::pi * f * t) + 0.04 * std::sin(4.0 * std::numbers::pi * f * t);
    }
    value *= std::exp(-3.0 * t);
    noise = noise * 1664525u + 1013904223u;
    const double burst = (static_cast<double>(noise >> 8) / 16777216.0 - 0.5) * 0.3 * std::exp(-20.0 * t);
    samples[2 * i] = static_cast<float>(value + burst);
    samples[2 * i + 1] = static_cast<float>(0.8 * value - burst);
  }
  std::vector<std::uint8_t> ogg;
  plat::EncodeOggVorbis(samples, 2, rate, quality, ogg);
  return ogg;
}

// A format-1 file of about `bytes` bytes: a tempo track and three tracks of
// eighth notes, each on a channel of its own. `transpose` tells two apart.
std::vector<std::uint8_t> MakeMidi(std::size_t bytes, int transpose) {
  constexpr std::uint32_t kGate = 40;
  constexpr std::uint32_t kRest = 8;
  const std::size_t notesPerTrack = bytes / 18;  // 6 bytes a note, running status
  std::vector<samplegame::cSmfTrack> tracks(4);
  tracks[0].Tempo(0, 500000);
  tracks[0].End(static_cast<std::uint32_t>(notesPerTrack) * (kGate + kRest));
  for (std::uint8_t channel = 0; channel < 3; ++channel) {
    samplegame::cSmfTrack& track = tracks[channel + 1u];
    track.Channel(0, static_cast<std::uint8_t>(0xC0 | channel), static_cast<std::uint8_t>(channel * 8));
    for (std::size_t n = 0; n < notesPerTrack; ++n) {
      const std::size_t step = (n * 7 + static_cast<std::size_t>(transpose)) % 12;
      const auto key = static_cast<std::uint8_t>(48 + 12 * channel + step);
      const auto noteOn = static_cast<std::uint8_t>(0x90 | channel);
      track.Channel(n == 0 ? 0 : kRest, noteOn, key, 90);
      track.Channel(kGate, noteOn, key, 0);
    }
    track.End(kRest);
  }
  return samplegame::EncodeSmf(1, 96, tracks);
}

// A format-0 file of about `bytes` bytes whose events are two bytes long:
// channel pressure a tick apart, in running status, the most events a file
// of its size can hold for the synthesiser's player to convert and keep.
std::vector<std::uint8_t> MakeDenseMidi(std::size_t bytes, int transpose) {
  std::vector<samplegame::cSmfTrack> tracks(1);
  tracks[0].Tempo(0, 500000);
  for (std::size_t n = 0; n < bytes / 2; ++n)
    tracks[0].Channel(1, 0xD0, static_cast<std::uint8_t>((n + static_cast<std::size_t>(transpose)) % 128));
  tracks[0].End(1);
  return samplegame::EncodeSmf(0, 96, tracks);
}

void WriteTunes() {
  std::filesystem::create_directories("bgm");
  for (const char* sample : {"Stage.ogg", "Boss.mid", "Title.mid"}) {
    std::filesystem::copy_file(std::filesystem::path(KESTROVA_GAME_DIR) / "bgm" / sample,
                               std::filesystem::path("bgm") / sample);
  }
  WriteBytes("bgm/Short.ogg", EncodeTune(8, 22050, 0.2f, 0));
  WriteBytes("bgm/BestA.ogg", EncodeTune(8, 44100, 1.0f, 0));
  WriteBytes("bgm/BestB.ogg", EncodeTune(8, 44100, 1.0f, 3));
  WriteBytes("bgm/LongA.ogg", EncodeTune(180, 44100, 0.4f, 0));
  WriteBytes("bgm/LongB.ogg", EncodeTune(180, 44100, 0.4f, 3));
  WriteBytes("bgm/TenMinutesA.ogg", EncodeTune(600, 44100, 0.4f, 0));
  WriteBytes("bgm/TenMinutesB.ogg", EncodeTune(600, 44100, 0.4f, 3));
  WriteBytes("bgm/Midi50kA.mid", MakeMidi(50 << 10, 0));
  WriteBytes("bgm/Midi50kB.mid", MakeMidi(50 << 10, 5));
  WriteBytes("bgm/Midi200kA.mid", MakeMidi(200 << 10, 0));
  WriteBytes("bgm/Midi200kB.mid", MakeMidi(200 << 10, 5));
  WriteBytes("bgm/Midi1mA.mid", MakeMidi(1 << 20, 0));
  WriteBytes("bgm/Midi1mB.mid", MakeMidi(1 << 20, 5));
  WriteBytes("bgm/Midi3mA.mid", MakeMidi(3 << 20, 0));
  WriteBytes("bgm/Midi3mB.mid", MakeMidi(3 << 20, 5));
  WriteBytes("bgm/Dense256kA.mid", MakeDenseMidi(256 << 10, 0));
  WriteBytes("bgm/Dense256kB.mid", MakeDenseMidi(256 << 10, 5));
  WriteBytes("bgm/Dense1mA.mid", MakeDenseMidi(1 << 20, 0));
  WriteBytes("bgm/Dense1mB.mid", MakeDenseMidi(1 << 20, 5));
  WriteBytes("bgm/Dense4600kA.mid", MakeDenseMidi(4600 << 10, 0));
  WriteBytes("bgm/Dense4600kB.mid", MakeDenseMidi(4600 << 10, 5));
}

// The tunes in a working folder of their own, the music manager on, the
// music services of the player and its main loop.
class cMusicStage {
 public:
  cMusicStage() : m_Folder("music_request_bench", testsupport::cTempFolder::kMakeWorkingFolder) {
    WriteTunes();
    ReportInit("Report_Game.txt");
    SetAudioDeviceFactory([device = m_Device] { return device; });
    g_Database.m_Bgms.assign(TUNE_COUNT, cBgm());
    for (int tune = 0; tune < TUNE_COUNT; ++tune) g_Database.m_Bgms[tune].m_strFile = kTuneFiles[tune];
    cMainWndServices services;
    ConnectSoundServices(services);
    services.stageTuneLoop = [] { return static_cast<int>(g_Progress.m_bBgmLoop); };
    services.setStageTune = [](int number) { g_Progress.m_nBgm = number; };
    SetMainWndServices(std::move(services));
    SwitchMusic(g_BgmManager, true);
    m_MainThread = std::make_unique<cMainThreadStandIn>(&WndProcThunk);
    // FluidSynth reads the sound font for its first tune only.
    RequestStageBgm(TUNE_BOSS_MIDI, 1);
    RequestStageBgm(TUNE_SILENCE, 1);
  }

  ~cMusicStage() {
    m_MainThread.reset();
    g_BgmManager.Release();
    SetAudioDeviceFactory({});
  }
  cMusicStage(const cMusicStage&) = delete;
  cMusicStage& operator=(const cMusicStage&) = delete;

  // Plays a second of what sounds, as the audio thread would.
  void Sound() { m_Device->Render(plat::kAudioRate); }

 private:
  testsupport::cTempFolder m_Folder;
  std::shared_ptr<plat::cOfflineAudioDevice> m_Device = std::make_shared<plat::cOfflineAudioDevice>();
  std::unique_ptr<cMainThreadStandIn> m_MainThread;
};

cMusicStage& Stage() {
  static cMusicStage stage;
  return stage;
}

// The bytes of a tune's file; 0 when there is none.
double TuneBytes(int tune) {
  if (tune <= TUNE_SILENCE || tune >= TUNE_COUNT) return 0.0;
  std::string path = kTuneFiles[tune];
  std::replace(path.begin(), path.end(), '\\', '/');
  std::error_code ec;
  const std::uintmax_t bytes = std::filesystem::file_size(path, ec);
  return ec ? 0.0 : static_cast<double>(bytes);
}

void BM_MusicRequest(benchmark::State& state, int first, int second) {
  Stage();
  RequestStageBgm(second, 1);
  int tune = first;
  for (auto _ : state) {
    RequestStageBgm(tune, 1);
    tune = tune == first ? second : first;
  }
  state.counters["bytes"] = TuneBytes(first);
  RequestStageBgm(TUNE_SILENCE, 1);
}

// A second of the tune sounds before each request.
void BM_MusicRequestAfterASecond(benchmark::State& state, int first, int second) {
  cMusicStage& stage = Stage();
  RequestStageBgm(second, 1);
  int tune = first;
  for (auto _ : state) {
    state.PauseTiming();
    stage.Sound();
    state.ResumeTiming();
    RequestStageBgm(tune, 1);
    tune = tune == first ? second : first;
  }
  state.counters["bytes"] = TuneBytes(first);
  RequestStageBgm(TUNE_SILENCE, 1);
}

// The music command asking for `tune`, as an item list holds it.
cCommand MusicCommand(int tune) {
  cCommand command;
  command.m_nSet = 1;
  command.m_nType = FLOW_CMD_BGM - kItemToFlowCmdOffset;
  command.m_Params = {tune, 1};
  return command;
}

// As many requests as a frame's item work pays for at their prices, in one
// frame.
void BM_MusicRequestsFrame(benchmark::State& state, int first, int second) {
  Stage();
  const int charges[2] = {ItemCommandCharge(MusicCommand(first)), ItemCommandCharge(MusicCommand(second))};
  int requests = 0;
  for (auto _ : state) {
    requests = 0;
    for (int left = kItemWorkPerFrame; charges[requests % 2] <= left; ++requests) {
      left -= charges[requests % 2];
      RequestStageBgm(requests % 2 == 0 ? first : second, 1);
    }
  }
  state.counters["requests"] = requests;
  state.counters["bytes"] = TuneBytes(first);
  RequestStageBgm(TUNE_SILENCE, 1);
}

struct sMusicCase {
  const char* name;
  int first;
  int second;
  bool afterASecond = false;  // timed after a second of sound too
};

const sMusicCase kCases[] = {
    {"silence", TUNE_SILENCE, TUNE_SILENCE, true},
    {"beyond_the_database", TUNE_BEYOND_THE_DATABASE, TUNE_BEYOND_THE_DATABASE},
    {"missing_ogg", TUNE_MISSING_OGG, TUNE_MISSING_OGG},
    {"missing_midi", TUNE_MISSING_MIDI, TUNE_MISSING_MIDI},
    {"sample_ogg_again", TUNE_SAMPLE_OGG, TUNE_SAMPLE_OGG},
    {"short_ogg", TUNE_SAMPLE_OGG, TUNE_SHORT_OGG, true},
    {"ogg_best_quality", TUNE_BEST_OGG_A, TUNE_BEST_OGG_B, true},
    {"ogg_3_minutes", TUNE_LONG_OGG_A, TUNE_LONG_OGG_B, true},
    {"ogg_10_minutes", TUNE_TEN_MINUTES_OGG_A, TUNE_TEN_MINUTES_OGG_B},
    {"sample_midi", TUNE_BOSS_MIDI, TUNE_TITLE_MIDI, true},
    {"midi_50k", TUNE_MIDI_50K_A, TUNE_MIDI_50K_B, true},
    {"midi_200k", TUNE_MIDI_200K_A, TUNE_MIDI_200K_B, true},
    {"midi_1m", TUNE_MIDI_1M_A, TUNE_MIDI_1M_B},
    {"midi_3m", TUNE_MIDI_3M_A, TUNE_MIDI_3M_B},
    {"dense_midi_256k", TUNE_DENSE_MIDI_256K_A, TUNE_DENSE_MIDI_256K_B},
    {"dense_midi_1m", TUNE_DENSE_MIDI_1M_A, TUNE_DENSE_MIDI_1M_B},
    {"dense_midi_4600k", TUNE_DENSE_MIDI_4600K_A, TUNE_DENSE_MIDI_4600K_B},
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (plat::FindGmSoundFont().empty()) std::fprintf(stderr, "no General MIDI sound font: MIDI tunes are not played\n");
  for (const sMusicCase& c : kCases) {
    benchmark::RegisterBenchmark((std::string("BM_MusicRequest/") + c.name).c_str(), BM_MusicRequest, c.first,
                                 c.second)
        ->UseRealTime()
        ->Unit(benchmark::kMicrosecond);
  }
  for (const sMusicCase& c : kCases) {
    if (!c.afterASecond) continue;
    benchmark::RegisterBenchmark((std::string("BM_MusicRequestAfterASecond/") + c.name).c_str(),
                                 BM_MusicRequestAfterASecond, c.first, c.second)
        ->UseRealTime()
        ->Unit(benchmark::kMicrosecond);
  }
  for (const sMusicCase& c : kCases) {
    benchmark::RegisterBenchmark((std::string("BM_MusicRequestsFrame/") + c.name).c_str(), BM_MusicRequestsFrame,
                                 c.first, c.second)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
