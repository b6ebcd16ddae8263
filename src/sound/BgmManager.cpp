/*
 * Plays background tunes by slot, with each slot holding an Ogg name, a MIDI name and a kind
 * saying which of them to try. Init must succeed before SetFile or Play do anything; m_bEnabled
 * gates every call, and Release clears it. Play tries Ogg first and then MIDI as the kind allows,
 * stopping the other player on success and silencing both on failure. TuneFileOf sizes a tune file
 * against the format's limit, and SwitchMusic turns music on or off.
 */
#include "sound/BgmManager.h"

#include <algorithm>

#include "core/Log.h"
#include "core/PathUtil.h"
#include "core/SafeAccess.h"
#include "platform/FileBytes.h"
#include "platform/OggPlayer.h"
#include "sound/MidiFile.h"

namespace {

const char* const kDefaultTunes[kBgmSlotCount] = {"Title", "WorldMap", "Challenge", "Option", "Stage"};

cBgmNameTable MakeNames(const char* extension) {
  cBgmNameTable names;
  // Slot 0 with ".ogg" gives "bgm\Title.ogg".
  for (int i = 0; i < kBgmSlotCount; ++i) names[i] = std::string("bgm\\") + kDefaultTunes[i] + extension;
  return names;
}

}  // namespace

cBgmNameTable MakeDefaultOggNames() { return MakeNames(".ogg"); }
cBgmNameTable MakeDefaultMidiNames() { return MakeNames(".mid"); }

int cBgmManager::CheckedSlot(int slot) {
  // An out-of-range slot is reported and slot 0 is used, so callers first check that m_Kinds is
  // not empty.
  if (slot >= 0 && static_cast<std::size_t>(slot) < m_Kinds.size()) return slot;
  ReportSafeIndexFailure(eSafeContainerKind::Vector, slot, m_Kinds.size(), sizeof(std::int32_t));
  return 0;
}

bool cBgmManager::Init(int channels, std::string* oggNames, std::string* midiNames, int slotCount) {
  m_bEnabled = 1;
  m_MidiOut.Release();
  // On failure the manager stays disabled, and later calls return early.
  if (!m_Vox.Init()) {
    LogWrite("m_Vox.Init失敗！");
    m_bEnabled = 0;
    return false;
  }
  SetChannels(channels);
  // The name arrays belong to the caller and must hold at least slotCount names.
  m_pOggNames = oggNames;
  m_pMidiNames = midiNames;
  // A negative slot count leaves no slots, so SetFile and Play return false. Every slot starts by
  // trying Ogg, then MIDI.
  m_Kinds.assign(static_cast<std::size_t>(std::max(slotCount, 0)), KIND_OGG_THEN_MIDI);
  return true;
}

int cBgmManager::SetChannels(int count) {
  if (m_bEnabled == 0) return 1;
  m_MidiOut.SetChannels(count);
  m_Vox.SetCount(count);
  // Every channel starts silent; a negative count leaves none.
  m_States.assign(static_cast<std::size_t>(std::max(count, 0)), CHANNEL_SILENT);
  return 1;
}

bool cBgmManager::KindOfPath(std::string_view path, eKind& kind) {
  std::string extension;
  if (!GetExtension(extension, path)) return false;
  // Only all-lowercase or all-uppercase extensions match, so "Mid" falls to the Ogg-then-MIDI
  // kind.
  if (extension == "mid" || extension == "MID") {
    kind = KIND_MIDI;
  } else if (extension == "ogg" || extension == "OGG") {
    kind = KIND_OGG;
  } else {
    kind = KIND_OGG_THEN_MIDI;
  }
  return true;
}

bool cBgmManager::SetFile(int slot, std::string_view path) {
  if (m_bEnabled == 0 || m_Kinds.empty()) return false;
  const int index = CheckedSlot(slot);
  std::string& oggName = m_pOggNames[index];
  std::string& midiName = m_pMidiNames[index];
  eKind kind = KIND_OGG_THEN_MIDI;
  // A path without an extension clears both names for the slot.
  if (!KindOfPath(path, kind)) {
    oggName.clear();
    midiName.clear();
    m_Kinds[index] = KIND_OGG_THEN_MIDI;
    return false;
  }
  m_Kinds[index] = kind;
  // A MIDI path sets only the MIDI name and leaves the Ogg name unchanged.
  if (kind == KIND_MIDI) {
    ChangeExtension(midiName, path, "mid");
    return true;
  }
  oggName.assign(path);
  if (kind == KIND_OGG) return true;
  // Any other extension stores the path as both names and still returns false.
  midiName.assign(path);
  return false;
}

bool cBgmManager::Play(int channel, int slot, int loop, int midiStopMode, int force) {
  if (m_bEnabled == 0 || m_Kinds.empty()) return false;
  // The same slot is not restarted unless forced. The current slot holds the slot as given, not
  // the checked index.
  if (slot == m_nCurrentSlot && force == 0) return true;
  m_nCurrentSlot = slot;
  const int index = CheckedSlot(slot);
  const std::int32_t kind = m_Kinds[index];
  std::int32_t& state = m_States[channel];
  if (kind == KIND_OGG_THEN_MIDI || kind == KIND_OGG) {
    if (m_Vox.Play(channel, m_pOggNames[index], loop)) {
      state = CHANNEL_OGG;
      // Once Ogg plays, MIDI is stopped, with the stop mode applied only to the Ogg-then-MIDI
      // kind.
      m_MidiOut.StopAll(kind == KIND_OGG_THEN_MIDI ? midiStopMode : 0);
      return true;
    }
  }
  if (kind == KIND_OGG_THEN_MIDI || kind == KIND_MIDI) {
    if (m_MidiOut.PlayFile(channel, m_pMidiNames[index], loop)) {
      state = CHANNEL_MIDI;
      m_Vox.Stop();
      return true;
    }
  }
  state = CHANNEL_SILENT;
  // Resetting the current slot lets the next Play of the same slot try again.
  m_nCurrentSlot = -1;
  m_Vox.Stop();
  m_MidiOut.StopAll(0);
  return false;
}

void cBgmManager::StopAll() {
  if (m_bEnabled == 0) return;
  m_MidiOut.StopAll(0);
  m_Vox.Stop();
}

void cBgmManager::Release() {
  if (m_bEnabled == 0) return;
  m_Vox.Release();
  m_MidiOut.Release();
  m_bEnabled = 0;
}

sTuneFile TuneFileOf(std::string_view path) {
  cBgmManager::eKind kind = cBgmManager::KIND_OGG_THEN_MIDI;
  if (!cBgmManager::KindOfPath(path, kind)) return {};
  if (kind != cBgmManager::KIND_MIDI) {
    // Ogg and unknown kinds are sized at the path as given; MIDI is sized at the name ending in
    // .mid.
    const std::uintmax_t bytes = plat::RegularFileBytes(path);
    return {false, bytes, bytes > plat::kMaxOggFileBytes};
  }
  std::string midiName;
  ChangeExtension(midiName, path, "mid");
  const std::uintmax_t bytes = plat::RegularFileBytes(midiName);
  return {true, bytes, bytes > kMaxMidiFileBytes};
}

bool SwitchMusic(cBgmManager& manager, bool on) {
  // Returns false when music is already in the requested state; turning it on again uses one
  // channel and the global name tables.
  if ((manager.m_bEnabled != 0) == on) return false;
  manager.Release();
  if (on) manager.Init(1, g_BgmOggNames.data(), g_BgmMidiNames.data(), kBgmSlotCount);
  return true;
}

void ResetMusicForTests() {
  // Released first, then every field is reset and the default names restored.
  g_BgmManager.Release();
  g_BgmManager.m_pOggNames = nullptr;
  g_BgmManager.m_pMidiNames = nullptr;
  g_BgmManager.m_nCurrentSlot = -1;
  g_BgmManager.m_Kinds.clear();
  g_BgmManager.m_States.clear();
  g_BgmOggNames = MakeDefaultOggNames();
  g_BgmMidiNames = MakeDefaultMidiNames();
  ResetVoxLibraryForTests();
}
