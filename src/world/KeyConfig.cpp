/*
 * Reads, writes and defaults the key configuration: twelve 8-byte entries, then entry count,
 * joystick count and use flag as little-endian u32 words. LoadKeyConfig gets the file's bytes,
 * announces the reader to the read watcher, decodes them with ReadKeyConfig and then reports the
 * values polling will not use. ParseKeyConfig runs the same decoder over given bytes without
 * announcing or reporting. KeyConfigBytes writes the same layout back with PutU32 and PutU16.
 */
#include "world/KeyConfig.h"

#include <algorithm>
#include <vector>

#include "core/Log.h"
#include "data/DataRecord.h"
#include "platform/FileBytes.h"
#include "platform/KeySource.h"
#include "platform/VirtualKeys.h"

namespace {

constexpr std::size_t kEntryBytes = 8;
// The counts start right after the entries: 12 × 8 = 96, so the three words lie at 96, 100 and
// 104, and the file ends at 108.
constexpr std::size_t kCountsOffset = kKeyConfigEntries * kEntryBytes;

constexpr uint16_t kDefaultCodes[kKeyConfigEntries] = {
    plat::VK_LEFT, plat::VK_RIGHT, plat::VK_UP, plat::VK_DOWN, 'Z', 'X', 'C', 'V', 'A', 'S', 'D', 'F'};

void PutU32(std::uint8_t* out, uint32_t value) {
  // Lowest byte first: 0x01020304 is written as 04 03 02 01.
  for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

void PutU16(std::uint8_t* out, uint16_t value) {
  out[0] = static_cast<std::uint8_t>(value);
  out[1] = static_cast<std::uint8_t>(value >> 8);
}

// What polling will not use of a configuration, said once when it is loaded.
void ReportUnusableValues(const cKeyConfig& config, std::string_view path) {
  const std::string name(path);
  if (config.m_EntryCount > kKeyConfigEntries) {
    ReportPrintfLog("%s : entry count %u, only %d entries are read", name.c_str(), config.m_EntryCount,
                    kKeyConfigEntries);
  }
  if (config.m_JoystickCount > static_cast<uint32_t>(plat::kMaxJoysticks)) {
    ReportPrintfLog("%s : joystick count %u, only %d joysticks are read", name.c_str(), config.m_JoystickCount,
                    plat::kMaxJoysticks);
  }
  const int joysticks = config.UsableJoystickCount();
  for (int i = 0; i < kKeyConfigEntries; ++i) {
    const cKeyConfigEntry& entry = config.m_Entries[static_cast<std::size_t>(i)];
    // Keyboard entries are skipped even though 8 is not below the joystick count. With a joystick
    // count of 2, devices 2 to 7 and 9 and above are reported.
    if (entry.m_Device != kKeyConfigKeyboard && entry.m_Device >= static_cast<uint32_t>(joysticks)) {
      ReportPrintfLog("%s : entry %d names joystick %u, which is not read", name.c_str(), i, entry.m_Device);
    }
  }
}

}  // namespace

int cKeyConfig::UsableEntryCount() const {
  // The stored count is kept as read. Only its use is clamped (20 gives 12), which also keeps the
  // cast to int in range.
  return static_cast<int>(std::min<uint32_t>(m_EntryCount, kKeyConfigEntries));
}

int cKeyConfig::UsableJoystickCount() const {
  return static_cast<int>(std::min<uint32_t>(m_JoystickCount, plat::kMaxJoysticks));
}

namespace {

// The file's entries and counts, in their order: a reader of its own, so that
// the read watcher sees every value where it lies.
bool ReadKeyConfig(cByteReader& in, cKeyConfig& config, std::string* error) {
  // A short file is refused whole: the keys stay as they were rather than
  // being half read from a cut file and half left over.
  if (in.Size() < kKeyConfigFileSize) {
    if (error != nullptr) {
      *error = "the file holds " + std::to_string(in.Size()) + " of its " + std::to_string(kKeyConfigFileSize) +
               " bytes";
    }
    return false;
  }
  // The reader is sequential, so the order of these reads is the file layout itself.
  for (std::size_t i = 0; i < kKeyConfigEntries; ++i) {
    cKeyConfigEntry& entry = config.m_Entries[i];
    entry.m_Device = in.ReadU32();
    entry.m_Code = in.ReadU16();
    entry.m_Reserved = in.ReadU16();
  }
  config.m_EntryCount = in.ReadU32();
  config.m_JoystickCount = in.ReadU32();
  config.m_UseConfig = in.ReadU32();
  return true;
}

}  // namespace

bool ParseKeyConfig(std::span<const std::uint8_t> bytes, cKeyConfig& config, std::string* error) {
  cByteReader in(bytes);
  return ReadKeyConfig(in, config, error);
}

std::array<std::uint8_t, kKeyConfigFileSize> KeyConfigBytes(const cKeyConfig& config) {
  std::array<std::uint8_t, kKeyConfigFileSize> bytes{};
  for (std::size_t i = 0; i < kKeyConfigEntries; ++i) {
    const cKeyConfigEntry& entry = config.m_Entries[i];
    PutU32(&bytes[i * kEntryBytes], entry.m_Device);
    PutU16(&bytes[i * kEntryBytes + 4], entry.m_Code);
    PutU16(&bytes[i * kEntryBytes + 6], entry.m_Reserved);
  }
  PutU32(&bytes[kCountsOffset], config.m_EntryCount);
  PutU32(&bytes[kCountsOffset + 4], config.m_JoystickCount);
  PutU32(&bytes[kCountsOffset + 8], config.m_UseConfig);
  return bytes;
}

int LoadKeyConfig(std::string_view path, cKeyConfig& config) {
  if (path.empty()) return 0;
  std::vector<std::uint8_t> bytes;
  const plat::eReadFile result = plat::ReadFileStart(path, kKeyConfigFileSize, bytes);
  // A missing file is not reported, since the caller's defaults stay in place.
  if (result == plat::eReadFile::Missing) return 0;
  if (result != plat::eReadFile::Read) {
    ReportPrintfLog("%s : %s; the default keys are used", std::string(path).c_str(), plat::ReadFailureReason(result));
    return 0;
  }
  std::string error;
  cByteReader in(bytes);
  AnnounceDataRead(in, path);
  // ReadKeyConfig checks the size before writing anything, so on failure `config` keeps what it
  // held, such as the defaults.
  if (!ReadKeyConfig(in, config, &error)) {
    ReportPrintfLog("%s : %s; the default keys are used", std::string(path).c_str(), error.c_str());
    return 0;
  }
  // Only a configuration that was fully read is checked for values out of bounds.
  ReportUnusableValues(config, path);
  return 1;
}

void DefaultKeyConfig(cKeyConfig& config) {
  for (int i = 0; i < kKeyConfigEntries; ++i) {
    config.m_Entries[static_cast<std::size_t>(i)] = cKeyConfigEntry{kKeyConfigKeyboard, kDefaultCodes[i], 0};
  }
  config.m_EntryCount = kKeyConfigEntries;
  // One joystick: device 0 can be used if an entry is switched to it.
  config.m_JoystickCount = 1;
  config.m_UseConfig = 0;
}
