// The Ogg Vorbis player on the offline device: what it plays is what the
// file decodes to, a loop starts again without a gap, a stop keeps the
// place, and files that are no Ogg Vorbis are refused. The tunes are made
// here with the encoder.

#include "platform/OggPlayer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <thread>
#include <vector>

#include "platform/OggDecoder.h"
#include "platform/OggEncoder.h"

namespace {

using plat::cOfflineAudioDevice;
using plat::cOggDecoder;
using plat::cOggPlayer;

constexpr int kFrames = 12000;

// A stereo tune of kFrames frames: a tone on the left, a slower one on the right.
std::vector<std::uint8_t> Tune(int rate) {
  std::vector<float> samples;
  for (int i = 0; i < kFrames; ++i) {
    samples.push_back(static_cast<float>(0.4 * std::sin(i * 0.05)));
    samples.push_back(static_cast<float>(0.3 * std::sin(i * 0.013)));
  }
  std::vector<std::uint8_t> ogg;
  std::string error;
  EXPECT_TRUE(plat::EncodeOggVorbis(samples, 2, rate, 0.1f, ogg, &error)) << error;
  return ogg;
}

// What the file decodes to, as the device would write it.
std::vector<std::int16_t> Decoded(const std::vector<std::uint8_t>& ogg) {
  cOggDecoder decoder;
  EXPECT_TRUE(decoder.Open(ogg));
  std::vector<std::int16_t> out;
  std::vector<float> chunk(2 * 1024);
  for (int frames; (frames = decoder.Read(chunk.data(), 1024)) > 0;) {
    for (int i = 0; i < 2 * frames; ++i) out.push_back(static_cast<std::int16_t>(std::lrint(chunk[i])));
  }
  return out;
}

std::vector<std::int16_t> Slice(const std::vector<std::int16_t>& frames, std::size_t first, std::size_t count) {
  return std::vector<std::int16_t>(frames.begin() + 2 * first, frames.begin() + 2 * (first + count));
}

bool Silent(const std::vector<std::int16_t>& samples) {
  for (std::int16_t s : samples) {
    if (s != 0) return false;
  }
  return true;
}

// One mix of `frames` frames as a real device's callback makes it: at once,
// without waiting for the decoder.
std::vector<std::int16_t> MixNow(cOggPlayer& player, int frames) {
  std::vector<float> mix(2 * static_cast<std::size_t>(frames), 0.0f);
  player.Mix(mix.data(), frames);
  std::vector<std::int16_t> out;
  for (float sample : mix) out.push_back(static_cast<std::int16_t>(std::lrint(sample)));
  return out;
}

// Mixes as a real device does, again and again, until a mix plays something:
// that mix, or a silent one when the tune never joins.
std::vector<std::int16_t> FirstSoundingMix(cOggPlayer& player, int frames) {
  std::vector<std::int16_t> mix = MixNow(player, frames);
  for (long tries = 0; Silent(mix) && tries < 100000000L; ++tries) {
    std::this_thread::yield();
    mix = MixNow(player, frames);
  }
  return mix;
}

TEST(OggPlayerTest, ALoopingTunePlaysItsFramesAgainWithoutAGap) {
  const std::vector<std::uint8_t> ogg = Tune(44100);
  const std::vector<std::int16_t> decoded = Decoded(ogg);
  ASSERT_EQ(decoded.size(), 2u * kFrames) << "the file keeps its length";

  auto device = std::make_shared<cOfflineAudioDevice>();
  cOggPlayer player;
  ASSERT_TRUE(player.LoadBytes(ogg));
  player.SetLoop(cOggPlayer::kLoopForever);
  player.Play(device);
  const std::vector<std::int16_t> out = device->Render(3 * kFrames);
  EXPECT_EQ(Slice(out, 0, kFrames), decoded);
  EXPECT_EQ(Slice(out, kFrames, kFrames), decoded) << "the second pass follows the first at once";
  EXPECT_EQ(Slice(out, 2 * kFrames, kFrames), decoded);
}

TEST(OggPlayerTest, ATuneWithoutALoopEndsInSilenceAndALoopCountRunsOut) {
  const std::vector<std::uint8_t> ogg = Tune(44100);
  const std::vector<std::int16_t> decoded = Decoded(ogg);
  for (int loops : {0, 1}) {
    auto device = std::make_shared<cOfflineAudioDevice>();
    cOggPlayer player;
    ASSERT_TRUE(player.LoadBytes(ogg));
    player.SetLoop(loops);
    player.Play(device);
    const std::vector<std::int16_t> out = device->Render((loops + 2) * kFrames);
    for (int pass = 0; pass <= loops; ++pass) EXPECT_EQ(Slice(out, pass * kFrames, kFrames), decoded) << loops;
    EXPECT_TRUE(Silent(Slice(out, (loops + 1) * kFrames, kFrames))) << loops;
  }
}

TEST(OggPlayerTest, AFileAtHalfTheRateLastsTwiceAsManyFrames) {
  auto device = std::make_shared<cOfflineAudioDevice>();
  cOggPlayer player;
  ASSERT_TRUE(player.LoadBytes(Tune(22050)));
  player.Play(device);
  const std::vector<std::int16_t> out = device->Render(2 * kFrames + 100);
  EXPECT_FALSE(Silent(Slice(out, 2 * kFrames - 200, 100)));
  EXPECT_TRUE(Silent(Slice(out, 2 * kFrames + 1, 99)));
}

TEST(OggPlayerTest, AStopIsSilentAtOnceAndPlayGoesOnFromThePlaceItLeft) {
  const std::vector<std::uint8_t> ogg = Tune(44100);
  const std::vector<std::int16_t> decoded = Decoded(ogg);
  auto device = std::make_shared<cOfflineAudioDevice>();
  cOggPlayer player;
  ASSERT_TRUE(player.LoadBytes(ogg));
  player.Play(device);
  EXPECT_EQ(device->Render(1000), Slice(decoded, 0, 1000));
  player.Stop();
  EXPECT_FALSE(player.IsPlaying());
  EXPECT_TRUE(Silent(device->Render(500)));
  player.Play(device);
  EXPECT_EQ(device->Render(1000), Slice(decoded, 1000, 1000));

  player.Close();
  EXPECT_FALSE(player.IsLoaded());
  player.Play(device);
  EXPECT_FALSE(player.IsPlaying()) << "nothing to play after Close";
  EXPECT_TRUE(Silent(device->Render(100)));
}

// A real device mixes whenever its callback comes and never waits. The tune
// joins its mix only once the decoder thread has its first 2048 frames, so
// the first mix that plays anything finds all it asks for, and so does the
// next one up to those frames: the tune's first frames with no gap. The
// blocks do not fall on the decoder's chunks of 1024 frames, so a mix that
// took the tune before then would find a block only part decoded.
TEST(OggPlayerTest, ARealTimeMixTakesTheTuneOnlyOnceItsFirstFramesAreDecoded) {
  constexpr int kFirstBlock = 1500;
  constexpr int kSecondBlock = 2048 - kFirstBlock;
  const std::vector<std::uint8_t> ogg = Tune(44100);
  const std::vector<std::int16_t> decoded = Decoded(ogg);
  auto device = std::make_shared<cOfflineAudioDevice>();
  for (int attempt = 0; attempt < 20; ++attempt) {
    cOggPlayer player;
    ASSERT_TRUE(player.LoadBytes(ogg));
    player.Play(device);
    const std::vector<std::int16_t> first = FirstSoundingMix(player, kFirstBlock);
    ASSERT_FALSE(Silent(first)) << "the tune never joined the mix";
    ASSERT_EQ(first, Slice(decoded, 0, kFirstBlock)) << "attempt " << attempt;
    ASSERT_EQ(MixNow(player, kSecondBlock), Slice(decoded, kFirstBlock, kSecondBlock)) << "attempt " << attempt;
  }
}

// Played again after a stop with its ring full (a looping tune decodes ahead
// until the ring is), the tune goes on at once from where it stopped.
TEST(OggPlayerTest, PlayAfterAStopWithAFullRingGoesOnWhereItStopped) {
  const std::vector<std::uint8_t> ogg = Tune(44100);
  const std::vector<std::int16_t> decoded = Decoded(ogg);
  auto device = std::make_shared<cOfflineAudioDevice>();
  cOggPlayer player;
  ASSERT_TRUE(player.LoadBytes(ogg));
  player.SetLoop(cOggPlayer::kLoopForever);
  player.Play(device);
  EXPECT_EQ(device->Render(1000), Slice(decoded, 0, 1000));
  player.PrepareOffline(30000);  // the ring all but full
  player.Stop();
  player.Play(device);
  EXPECT_EQ(FirstSoundingMix(player, 1000), Slice(decoded, 1000, 1000));
}

// A tune closed part-way and opened again (a stage's tune started anew)
// decodes from its first frame exactly as a new decoder does; other bytes
// after it, and the first bytes once more, are their own.
TEST(OggPlayerTest, ATuneOpenedAgainDecodesFromItsStartAsANewOne) {
  const std::vector<std::uint8_t> first = Tune(44100), second = Tune(22050);
  const std::vector<std::int16_t> whole = Decoded(first);
  auto rest = [](cOggDecoder& decoder) {
    std::vector<std::int16_t> out;
    std::vector<float> chunk(2 * 1024);
    for (int frames; (frames = decoder.Read(chunk.data(), 1024)) > 0;) {
      for (int i = 0; i < 2 * frames; ++i) out.push_back(static_cast<std::int16_t>(std::lrint(chunk[i])));
    }
    return out;
  };
  cOggDecoder decoder;
  ASSERT_TRUE(decoder.Open(first));
  std::vector<float> chunk(2 * 700);
  for (int read = 0; read < 2000;) {
    const int frames = decoder.Read(chunk.data(), 700);
    ASSERT_GT(frames, 0);
    read += frames;
  }
  decoder.Close();
  EXPECT_FALSE(decoder.IsOpen());
  EXPECT_EQ(decoder.SampleRate(), 0);
  EXPECT_EQ(decoder.Read(chunk.data(), 700), 0);

  ASSERT_TRUE(decoder.Open(first));
  EXPECT_EQ(decoder.SampleRate(), 44100);
  EXPECT_EQ(rest(decoder), whole);
  decoder.Close();
  ASSERT_TRUE(decoder.Open(second));
  EXPECT_EQ(decoder.SampleRate(), 22050);
  EXPECT_EQ(rest(decoder), Decoded(second));
  decoder.Close();
  ASSERT_TRUE(decoder.Open(first));
  EXPECT_EQ(rest(decoder), whole);
}

TEST(OggPlayerTest, WhatIsNoOggVorbisIsRefused) {
  std::vector<std::uint8_t> ogg = Tune(44100);
  const struct {
    const char* label;
    std::vector<std::uint8_t> bytes;
  } cases[] = {
      {"empty", {}},
      {"a WAV header", {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'}},
      {"the first page only", std::vector<std::uint8_t>(ogg.begin(), ogg.begin() + 40)},
  };
  for (const auto& test : cases) {
    cOggPlayer player;
    std::string error;
    EXPECT_FALSE(player.LoadBytes(test.bytes, &error)) << test.label;
    EXPECT_FALSE(error.empty()) << test.label;
    EXPECT_FALSE(player.IsLoaded()) << test.label;
  }
  cOggPlayer player;
  std::string error;
  EXPECT_FALSE(player.Load("bgm\\Missing.ogg", &error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
