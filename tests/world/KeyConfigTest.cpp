/*
 * Tests the key configuration in four areas: the default keys, the 108-byte file layout and its
 * round trip through parsing, loading from a file, and the counts clamped for use. The fixture
 * writes raw bytes to user_data/KeyConfig.dat inside a temporary folder, and the tests hand the
 * loader the same file under a backslash path. A successful load returns 1. A missing, short or
 * non-regular file returns 0, leaves the configuration as it was, and writes a line to the report.
 * Polling is checked against the global g_KeyConfig after a load.
 */
#include "world/KeyConfig.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "WorldTestSupport.h"
#include "core/Log.h"
#include "support/NamedPipe.h"
#include "world/KeyInput.h"

namespace {

using worldtest::cWorldFixture;

class KeyConfigTest : public cWorldFixture {
 protected:
  // The path is relative to the working folder, so each test that writes calls EnterTempFolder
  // first.
  void WriteFile(const std::vector<std::uint8_t>& bytes) {
    std::ofstream file("user_data/KeyConfig.dat", std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

  // Copies the serialised form into a vector, so tests can compare, append to or truncate it.
  static std::vector<std::uint8_t> Bytes(const cKeyConfig& config) {
    const auto bytes = KeyConfigBytes(config);
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
  }

  // Every count and two entries differ from the defaults, so a round trip that dropped or swapped
  // a field would change the bytes.
  static cKeyConfig Configured() {
    cKeyConfig config;
    DefaultKeyConfig(config);
    config.m_Entries[0] = cKeyConfigEntry{2, JOY_AXIS_LEFT, 0x1234};
    config.m_Entries[11] = cKeyConfigEntry{8, 0xA0, 0};
    config.m_EntryCount = 9;
    config.m_JoystickCount = 3;
    config.m_UseConfig = 1;
    return config;
  }
};

TEST_F(KeyConfigTest, DefaultsAreTheArrowsAndZXCVASDF) {
  cKeyConfig config;
  DefaultKeyConfig(config);
  // Windows virtual-key codes: the arrows in the order left, right, up, down, then Z X C V A S D F
  // as their character codes.
  const std::uint16_t codes[] = {37, 39, 38, 40, 90, 88, 67, 86, 65, 83, 68, 70};
  for (int i = 0; i < kKeyConfigEntries; ++i) {
    EXPECT_EQ(8u, config.m_Entries[static_cast<std::size_t>(i)].m_Device);
    EXPECT_EQ(codes[i], config.m_Entries[static_cast<std::size_t>(i)].m_Code);
    EXPECT_EQ(0, config.m_Entries[static_cast<std::size_t>(i)].m_Reserved);
  }
  EXPECT_EQ(12u, config.m_EntryCount);
  EXPECT_EQ(1u, config.m_JoystickCount);
  EXPECT_EQ(0u, config.m_UseConfig);
}

TEST_F(KeyConfigTest, TheFileLayoutIsFieldByFieldLittleEndian) {
  const std::vector<std::uint8_t> bytes = Bytes(Configured());
  // 108 = 12 entries of 8 bytes (4 device, 2 code, 2 reserved) = 96, then three 4-byte counts at
  // offsets 96, 100 and 104.
  ASSERT_EQ(108u, bytes.size());
  // Entry 0: device 2, code 256, reserved 0x1234.
  EXPECT_EQ((std::vector<std::uint8_t>{2, 0, 0, 0, 0x00, 0x01, 0x34, 0x12}),
            std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 8));
  // The low bytes of the entry count, joystick count and use flag.
  EXPECT_EQ(9, bytes[96]);
  EXPECT_EQ(3, bytes[100]);
  EXPECT_EQ(1, bytes[104]);

  cKeyConfig read;
  ASSERT_TRUE(ParseKeyConfig(bytes, read));
  // Re-serialising the parsed configuration gives the same bytes, so every field survives parsing.
  EXPECT_EQ(bytes, Bytes(read));
}

TEST_F(KeyConfigTest, LoadReadsTheFileAndIgnoresWhatFollowsIt) {
  EnterTempFolder();
  std::vector<std::uint8_t> bytes = Bytes(Configured());
  // One byte past the 108 must not make the load fail or change any field.
  bytes.push_back(0xEE);
  WriteFile(bytes);
  cKeyConfig config;
  ASSERT_EQ(1, LoadKeyConfig("user_data\\KeyConfig.dat", config));
  EXPECT_EQ(Bytes(Configured()), Bytes(config));
}

TEST_F(KeyConfigTest, MissingOrShortFilesLeaveTheConfigurationAlone) {
  EnterTempFolder();
  cKeyConfig config;
  DefaultKeyConfig(config);
  const std::vector<std::uint8_t> before = Bytes(config);

  EXPECT_EQ(0, LoadKeyConfig("user_data\\KeyConfig.dat", config));
  // An empty path fails the same way a missing file does.
  EXPECT_EQ(0, LoadKeyConfig("", config));
  std::vector<std::uint8_t> shortFile = Bytes(Configured());
  // One byte short of a full file.
  shortFile.resize(107);
  WriteFile(shortFile);
  EXPECT_EQ(0, LoadKeyConfig("user_data\\KeyConfig.dat", config));
  // None of the three failed loads wrote anything into the configuration.
  EXPECT_EQ(before, Bytes(config));
}

// A named pipe nobody writes to, a folder or a link to a device where the
// file should be: the start-up reads no configuration, at once, keeps the
// keys it has, and reports the file as it reports a short one.
TEST_F(KeyConfigTest, SomethingOtherThanAFileInItsPlaceIsReportedAtOnceAndKeepsTheKeys) {
  EnterTempFolder();
  enum class eKind { kShortFile, kNamedPipe, kFolder, kLinkToADevice };
  struct Kind {
    const char* name;
    eKind kind;
  };
  const Kind kinds[] = {{"a short file", eKind::kShortFile},
                        {"a named pipe", eKind::kNamedPipe},
                        {"a folder", eKind::kFolder},
                        {"a link to /dev/null", eKind::kLinkToADevice}};
  const std::filesystem::path path = m_Folder / "user_data" / "KeyConfig.dat";
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.name);
    // Clears whatever the previous pass created, so this kind can be made at the same path.
    std::filesystem::remove_all(path);
    switch (k.kind) {
      case eKind::kShortFile: WriteFile(std::vector<std::uint8_t>(107, 1)); break;
      case eKind::kNamedPipe: testsupport::MakeNamedPipe(path); break;
      case eKind::kFolder: std::filesystem::create_directory(path); break;
      case eKind::kLinkToADevice: std::filesystem::create_symlink("/dev/null", path); break;
    }
    // Each pass starts the report before it loads, so the text read afterwards holds this load's
    // message.
    ASSERT_TRUE(ReportInit("Report_Game.txt"));
    cKeyConfig config;
    DefaultKeyConfig(config);
    const std::vector<std::uint8_t> before = Bytes(config);
    int loaded = -1;
    EXPECT_TRUE(
        testsupport::ReturnsWithoutAWriter(path, [&] { loaded = LoadKeyConfig("user_data\\KeyConfig.dat", config); }));
    EXPECT_EQ(0, loaded);
    EXPECT_EQ(before, Bytes(config));
    std::ifstream report("Report_Game.txt");
    const std::string text((std::istreambuf_iterator<char>(report)), std::istreambuf_iterator<char>());
    EXPECT_NE(std::string::npos, text.find("user_data\\KeyConfig.dat : ")) << text;
    EXPECT_NE(std::string::npos, text.find("the default keys are used")) << text;
  }
}

TEST_F(KeyConfigTest, AFileWithTheUseFlagClearIsReadButTheFixedMappingPolls) {
  EnterTempFolder();
  cKeyConfig file = Configured();
  file.m_UseConfig = 0;
  file.m_Entries[0] = cKeyConfigEntry{8, 'Q', 0};
  WriteFile(Bytes(file));
  ASSERT_EQ(1, LoadKeyConfig("user_data\\KeyConfig.dat", g_KeyConfig));

  cKeyInput keys;
  keys.InitButtonMasks();
  m_Keys.SetKey('Q', true);
  m_Keys.SetKey(plat::VK_LEFT, true);
  // With the use flag clear, the configured mapping reports nothing even though Q is held; only
  // the fixed mapping sees the left arrow.
  EXPECT_EQ(0, keys.PollConfigured(kJoystickRetryFrames));
  EXPECT_EQ(1, keys.PollDefault(0, kPollKeyboard, kJoystickRetryFrames));
  EXPECT_EQ(kDirLeft, keys.m_Dir);
}

TEST_F(KeyConfigTest, UsableCountsStayWithinTheEntriesAndTheJoysticks) {
  const struct {
    std::uint32_t entries;
    std::uint32_t joysticks;
    int usableEntries;
    int usableJoysticks;
  } cases[] = {{0, 0, 0, 0}, {12, 16, 12, 16}, {13, 17, 12, 16}, {0xFFFFFFFFu, 0x80000000u, 12, 16}};
  for (const auto& c : cases) {
    cKeyConfig config;
    config.m_EntryCount = c.entries;
    config.m_JoystickCount = c.joysticks;
    EXPECT_EQ(c.usableEntries, config.UsableEntryCount());
    EXPECT_EQ(c.usableJoysticks, config.UsableJoystickCount());
  }
}

}  // namespace
