/*
 * Reads and writes the player's little-endian data files. cByteReader walks a byte span and keeps
 * a sticky failure that records the first reason and its offset; cByteWriter appends bytes to a
 * vector. Each cDataRecord subclass describes itself, for a given version, as raw member addresses
 * with width and count, plus string pointers. Read and Write register that layout for the file's
 * version, stream a member count with its values and then a string count with its strings, and
 * register again for DATA_VERSION. OpenDataRead loads a file, checks its leading version word and
 * sets g_ReadVersion, and an optional watcher sees every typed value read along with its role.
 */
#include "data/DataRecord.h"

#include <cstring>
#include <iterator>
#include <typeinfo>

#include "core/AtomicFile.h"
#include "core/Log.h"
#include "core/SafeAccess.h"
#include "core/StringUtil.h"
#include "platform/FileBytes.h"

// Holds the version of the last data file opened through BeginDataRead; it starts at the current
// version.
int g_ReadVersion = DATA_VERSION;
// When set, ReadStrings removes every carriage return from a record's strings after reading them.
bool g_StripCR = false;
// Members registered with RegisterDiscard point here; their bytes are skipped on reading and
// written as zeros.
std::uint8_t g_DiscardValue[kDiscardValueSize] = {};

// ---- cByteReader -----------------------------------------------------------------

cByteReader::cByteReader(std::span<const std::uint8_t> bytes, int nVersion) : m_Bytes(bytes), m_nVersion(nVersion) {}

// Clears all state, including any sticky failure, so a reader can be reused for another file.
void cByteReader::Reset(std::span<const std::uint8_t> bytes) {
  m_Owned.clear();
  m_Bytes = bytes;
  m_nPos = 0;
  m_nDepth = 0;
  m_bFailed = false;
  m_nFailOffset = 0;
  m_strFailReason.clear();
}

void cByteReader::Reset(std::vector<std::uint8_t>&& bytes) {
  // The reader is cleared first and m_Bytes is set only after the move, so the span points into
  // m_Owned's new buffer.
  Reset(std::span<const std::uint8_t>());
  m_Owned = std::move(bytes);
  m_Bytes = m_Owned;
}

void cByteReader::Fail(std::string_view reason) {
  // Only the first failure is kept; later ones leave its reason and offset in place.
  if (m_bFailed) return;
  m_bFailed = true;
  m_nFailOffset = m_nPos;
  m_strFailReason.assign(reason);
}

bool cByteReader::Take(void* out, std::size_t n) {
  if (m_bFailed) return false;
  // Nothing is copied on a short read, and the position stays where the failure happened, which is
  // the offset FailOffset reports.
  if (n > Remaining()) {
    Fail("the file ends before the data it announces");
    return false;
  }
  // The copy is skipped for n of 0, because the data pointer of an empty span may be null.
  if (n > 0) std::memcpy(out, m_Bytes.data() + m_nPos, n);
  m_nPos += n;
  return true;
}

namespace {

// Stays null unless a watcher is installed; the role text is built only while one is.
cReadWatcher* g_pReadWatcher = nullptr;
// The role of the values being read, while a watcher is installed (see
// cReadWatcher): set by the record base around each member and string.
thread_local std::string t_ReadRole;

// The role is the record's type name, a part letter (n, m, c or s in this code) and an index; for
// example, 'm' with 3 appends "m3".
void SetReadRole(const cDataRecord& record, char part, std::uint32_t index) {
  ::SetReadRole(typeid(record).name(), part, index);
}

}  // namespace

void SetReadRole(const char* typeName, char part, std::uint32_t index) {
  if (g_pReadWatcher == nullptr) return;
  t_ReadRole = typeName;
  t_ReadRole += part;
  t_ReadRole += std::to_string(index);
}

void ClearReadRole() {
  if (g_pReadWatcher != nullptr) t_ReadRole.clear();
}

void SetReadWatcher(cReadWatcher* watcher) { g_pReadWatcher = watcher; }

void AnnounceDataRead(const cByteReader& in, std::string_view path) {
  if (g_pReadWatcher != nullptr) g_pReadWatcher->OnOpen(in, path);
}

// The offset is taken before Take advances, so the watcher gets where the value starts, its width
// and the current role.
bool cByteReader::TakeValue(void* out, std::size_t n) {
  const std::size_t at = m_nPos;
  if (!Take(out, n)) return false;
  if (g_pReadWatcher != nullptr) g_pReadWatcher->OnValue(*this, at, static_cast<int>(n), t_ReadRole);
  return true;
}

std::uint8_t cByteReader::ReadU8() {
  std::uint8_t b = 0;
  return TakeValue(&b, 1) ? b : 0;
}

std::int8_t cByteReader::ReadI8() { return static_cast<std::int8_t>(ReadU8()); }

std::uint16_t cByteReader::ReadU16() {
  std::uint8_t b[2];
  if (!TakeValue(b, 2)) return 0;
  // Little-endian: the bytes 0x34 and then 0x12 give 0x1234.
  return static_cast<std::uint16_t>(b[0] | (b[1] << 8));
}

std::int16_t cByteReader::ReadI16() { return static_cast<std::int16_t>(ReadU16()); }

std::uint32_t cByteReader::ReadU32() {
  std::uint8_t b[4];
  if (!TakeValue(b, 4)) return 0;
  return static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
         (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
}

std::int32_t cByteReader::ReadI32() { return static_cast<std::int32_t>(ReadU32()); }

double cByteReader::ReadF64() {
  std::uint8_t b[8];
  if (!TakeValue(b, 8)) return 0.0;
  std::uint64_t bits = 0;
  // Assembled from the last byte down, so b[0] ends as the lowest byte of the bit pattern, which
  // is the order WriteF64 uses.
  for (int i = 7; i >= 0; --i) bits = (bits << 8) | b[i];
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// Unlike the typed reads, raw bytes are not reported to the watcher.
bool cByteReader::ReadBytes(void* out, std::size_t n) { return Take(out, n); }

bool cByteReader::Skip(std::size_t n) {
  if (m_bFailed) return false;
  if (n > Remaining()) {
    Fail("the file ends before the data it announces");
    return false;
  }
  m_nPos += n;
  return true;
}

std::string cByteReader::ReadString() {
  // A string is a 32-bit length L that counts a closing NUL, followed by L bytes: "ab" is stored
  // as 3, 'a', 'b', 0.
  const std::uint32_t length = ReadU32();
  if (m_bFailed || length <= 1) {
    // L = 1 is the empty string. L = 0 never comes from a writer; it is read as
    // "" with nothing after it, which keeps the reader in step with the file.
    return std::string();
  }
  // Checked before the pointer is formed, so a length past the end fails without moving the
  // position.
  if (length > Remaining()) {
    Fail("a string is longer than the rest of the file");
    return std::string();
  }
  const char* text = reinterpret_cast<const char*>(m_Bytes.data() + m_nPos);
  m_nPos += length;
  // The text ends at its first NUL within the L bytes. The position still moves past all L bytes,
  // so the stream stays aligned even when bytes after an early NUL are dropped.
  const void* nul = std::memchr(text, 0, length);
  return std::string(text, nul ? static_cast<const char*>(nul) - text : length);
}

std::uint32_t cByteReader::ReadCount(std::size_t minElementBytes) {
  const std::uint32_t count = ReadU32();
  if (m_bFailed) return 0;
  // A count fails when even elements of minElementBytes each could not fit in what remains; with
  // 10 bytes left and 4 bytes an element, at most 2 pass. Dividing avoids overflow in count times
  // size, and a size of 0 skips the check.
  if (minElementBytes > 0 && count > Remaining() / minElementBytes) {
    Fail("a count is larger than the rest of the file can hold");
    return 0;
  }
  return count;
}

bool cByteReader::EnterNested() {
  // At kMaxRecordNesting levels the reader fails instead of nesting further.
  if (m_nDepth >= kMaxRecordNesting) {
    Fail("records are nested too deeply");
    return false;
  }
  ++m_nDepth;
  return true;
}

// ---- cByteWriter -----------------------------------------------------------------

void cByteWriter::WriteU8(std::uint8_t value) { m_Bytes.push_back(value); }

void cByteWriter::WriteI8(std::int8_t value) { WriteU8(static_cast<std::uint8_t>(value)); }

void cByteWriter::WriteU16(std::uint16_t value) {
  m_Bytes.push_back(static_cast<std::uint8_t>(value));
  m_Bytes.push_back(static_cast<std::uint8_t>(value >> 8));
}

void cByteWriter::WriteI16(std::int16_t value) { WriteU16(static_cast<std::uint16_t>(value)); }

void cByteWriter::WriteU32(std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) m_Bytes.push_back(static_cast<std::uint8_t>(value >> shift));
}

void cByteWriter::WriteI32(std::int32_t value) { WriteU32(static_cast<std::uint32_t>(value)); }

void cByteWriter::WriteF64(double value) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  for (int shift = 0; shift < 64; shift += 8) m_Bytes.push_back(static_cast<std::uint8_t>(bits >> shift));
}

void cByteWriter::WriteBytes(const void* data, std::size_t n) {
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  m_Bytes.insert(m_Bytes.end(), bytes, bytes + n);
}

void cByteWriter::WriteString(std::string_view text) {
  const std::size_t nul = text.find('\0');
  if (nul != std::string_view::npos) text = text.substr(0, nul);
  // The writer stores L as length + 1. An empty string is just L = 1 with no bytes, which
  // ReadString takes as empty. The text is cut at an embedded NUL first, so L matches the bytes
  // written.
  WriteU32(static_cast<std::uint32_t>(text.size() + 1));
  if (text.empty()) return;
  WriteBytes(text.data(), text.size());
  WriteU8(0);
}

// ---- member values -----------------------------------------------------------------

namespace {

// One value of a member between memory and the file, little-endian whatever
// the host order is.
void ReadValue(cByteReader& in, std::uint8_t* address, int width) {
  // Widths 1, 2 and 4 are read as integers, and any other width is read as an 8-byte double.
  // Values go through memcpy, so the member address needs no alignment.
  switch (width) {
    case 1: {
      const std::uint8_t v = in.ReadU8();
      std::memcpy(address, &v, 1);
      break;
    }
    case 2: {
      const std::uint16_t v = in.ReadU16();
      std::memcpy(address, &v, 2);
      break;
    }
    case 4: {
      const std::uint32_t v = in.ReadU32();
      std::memcpy(address, &v, 4);
      break;
    }
    default: {
      const double v = in.ReadF64();
      std::memcpy(address, &v, 8);
      break;
    }
  }
}

void WriteValue(cByteWriter& out, const std::uint8_t* address, int width) {
  // Mirrors ReadValue: any width other than 1, 2 or 4 writes 8 bytes.
  switch (width) {
    case 1:
      out.WriteU8(*address);
      break;
    case 2: {
      std::uint16_t v;
      std::memcpy(&v, address, 2);
      out.WriteU16(v);
      break;
    }
    case 4: {
      std::uint32_t v;
      std::memcpy(&v, address, 4);
      out.WriteU32(v);
      break;
    }
    default: {
      double v;
      std::memcpy(&v, address, 8);
      out.WriteF64(v);
      break;
    }
  }
}

// The bytes a member takes in the file are its width times its count; three 4-byte values take 12.
std::size_t MemberBytes(const cMemberDesc& desc) {
  return static_cast<std::size_t>(desc.m_nWidth) * static_cast<std::size_t>(desc.m_nCount);
}

// The bytes of a dropped member are skipped on reading, so g_DiscardValue is
// never written and readers on different threads never share it.
bool IsDiscarded(const cMemberDesc& desc) { return desc.m_pAddress == static_cast<void*>(g_DiscardValue); }

void EraseCR(std::string& text) { std::erase(text, '\r'); }

}  // namespace

// ---- cDataRecord -----------------------------------------------------------------

cDataRecord& cDataRecord::operator=(const cDataRecord& other) {
  if (this != &other) other.PrepareCopy(DATA_VERSION);
  m_Members.clear();
  m_Strings.clear();
  return *this;
}

cDataRecord& cDataRecord::operator=(cDataRecord&& other) noexcept {
  if (this != &other) other.PrepareCopy(DATA_VERSION);
  m_Members.clear();
  m_Strings.clear();
  return *this;
}

void cDataRecord::PrepareCopy(int) const {}

void cDataRecord::RegisterMembers(int) { ClearMembers(); }

void cDataRecord::ClearMembers() {
  m_Members.clear();
  m_Strings.clear();
}

// A negative count becomes 0, so such a member takes no bytes at all.
void cDataRecord::AddMember(void* address, int width, int count) {
  cMemberDesc desc;
  desc.m_pAddress = address;
  desc.m_nWidth = static_cast<std::int8_t>(width);
  desc.m_nCount = count < 0 ? 0 : count;
  m_Members.push_back(desc);
}

void cDataRecord::RegisterDiscard(int width, int count) {
  // Other widths fall back to 4. The count is capped so the member fits inside g_DiscardValue:
  // with width 8, at most kDiscardValueSize / 8 values are kept.
  if (width != 1 && width != 2 && width != 4 && width != 8) width = 4;
  const int fit = static_cast<int>(kDiscardValueSize) / width;
  AddMember(g_DiscardValue, width, count > fit ? fit : count);
}

void cDataRecord::RegisterString(std::string& text, int count) {
  // Adds one entry per count, all pointing at the same string. With count 3, the file's three
  // strings land in it in turn and the last one stays.
  for (int i = 0; i < count; ++i) m_Strings.push_back(cStringDesc{&text});
}

int cDataRecord::CountMembers(int nVersion) {
  // Counts depend on the version, so the layout is rebuilt for it and stays registered for that
  // version afterwards.
  RegisterMembers(nVersion);
  return static_cast<int>(m_Members.size());
}

int cDataRecord::CountStrings(int nVersion) {
  RegisterMembers(nVersion);
  return static_cast<int>(m_Strings.size());
}

bool cDataRecord::Read(cByteReader& in) {
  // The layout is built for the file's version so older layouts line up. It is then rebuilt for
  // the current version, so the record is left in its current layout.
  RegisterMembers(in.Version());
  ReadMembers(in);
  ReadStrings(in);
  if (in.Version() != DATA_VERSION) RegisterMembers(DATA_VERSION);
  return !in.Failed();
}

void cDataRecord::Write(cByteWriter& out) {
  // Writing an older version uses that version's layout and then restores the current one.
  RegisterMembers(out.Version());
  WriteMembers(out);
  WriteStrings(out);
  if (out.Version() != DATA_VERSION) RegisterMembers(DATA_VERSION);
}

bool cDataRecord::ReadMembers(cByteReader& in) {
  SetReadRole(*this, 'n', 0);
  const std::uint32_t count = in.ReadU32();
  ClearReadRole();
  if (in.Failed()) return false;
  // A file may hold fewer members than the class, in which case the remaining members keep their
  // values, but never more.
  if (count > m_Members.size()) {
    in.Fail(FormatText("a record holds %u members where its class has %d at version %d",
                       static_cast<unsigned>(count), static_cast<int>(m_Members.size()), in.Version()));
    return false;
  }
  for (std::uint32_t i = 0; i < count && !in.Failed(); ++i) {
    const cMemberDesc& desc = m_Members[static_cast<int>(i)];
    // The whole member must be present before any value is read, so a short file fails without
    // filling a member partway.
    if (MemberBytes(desc) > in.Remaining()) {
      in.Fail("the file ends inside a member");
      return false;
    }
    if (IsDiscarded(desc)) {
      in.Skip(MemberBytes(desc));
      continue;
    }
    auto* address = static_cast<std::uint8_t*>(desc.m_pAddress);
    SetReadRole(*this, 'm', i);
    // Each of the count values is read at address + k * width, so an array member is filled
    // element by element.
    for (int k = 0; k < desc.m_nCount; ++k) ReadValue(in, address + k * desc.m_nWidth, desc.m_nWidth);
    ClearReadRole();
  }
  return !in.Failed();
}

void cDataRecord::WriteMembers(cByteWriter& out) {
  out.WriteU32(static_cast<std::uint32_t>(m_Members.size()));
  for (const cMemberDesc& desc : m_Members) {
    if (IsDiscarded(desc)) {
      // A dropped member, written only for older versions: zeros, whatever the
      // last file read held there.
      for (std::size_t k = 0; k < MemberBytes(desc); ++k) out.WriteU8(0);
      continue;
    }
    const auto* address = static_cast<const std::uint8_t*>(desc.m_pAddress);
    for (int k = 0; k < desc.m_nCount; ++k) WriteValue(out, address + k * desc.m_nWidth, desc.m_nWidth);
  }
}

bool cDataRecord::ReadStrings(cByteReader& in) {
  SetReadRole(*this, 'c', 0);
  const std::uint32_t count = in.ReadU32();
  ClearReadRole();
  if (in.Failed()) return false;
  // As with members, fewer strings than the class leaves the rest untouched, while more is a
  // failure.
  if (count > m_Strings.size()) {
    in.Fail(FormatText("a record holds %u strings where its class has %d at version %d",
                       static_cast<unsigned>(count), static_cast<int>(m_Strings.size()), in.Version()));
    return false;
  }
  for (std::uint32_t i = 0; i < count; ++i) {
    SetReadRole(*this, 's', i);
    // The string is read into a local and assigned only on success, so a failed read leaves the
    // member as it was.
    std::string text = in.ReadString();
    ClearReadRole();
    if (in.Failed()) return false;
    *m_Strings[static_cast<int>(i)].m_pString = std::move(text);
  }
  if (g_StripCR) RemoveCR();
  return true;
}

void cDataRecord::WriteStrings(cByteWriter& out) {
  out.WriteU32(static_cast<std::uint32_t>(m_Strings.size()));
  for (const cStringDesc& desc : m_Strings) {
    std::string& text = *desc.m_pString;
    FixStringLength(text);  // the member itself is cut at an embedded NUL, as it is written
    out.WriteString(text);
  }
}

void cDataRecord::Clear() {
  RegisterMembers(DATA_VERSION);
  // After registering the current layout, every member's bytes are zeroed and every string is
  // emptied.
  for (const cMemberDesc& desc : m_Members) std::memset(desc.m_pAddress, 0, MemberBytes(desc));
  for (const cStringDesc& desc : m_Strings) desc.m_pString->clear();
}

void cDataRecord::CopyFrom(cDataRecord& other) {
  // Copies only between records of the same type. Paired members are copied as raw bytes, up to
  // the shorter of the two.
  if (&other == this || typeid(other) != typeid(*this)) return;
  RegisterMembers(DATA_VERSION);
  other.RegisterMembers(DATA_VERSION);
  const int members = static_cast<int>(std::min(m_Members.size(), other.m_Members.size()));
  for (int i = 0; i < members; ++i) {
    const cMemberDesc& to = m_Members[i];
    const cMemberDesc& from = other.m_Members[i];
    std::memcpy(to.m_pAddress, from.m_pAddress, std::min(MemberBytes(to), MemberBytes(from)));
  }
  const int strings = static_cast<int>(std::min(m_Strings.size(), other.m_Strings.size()));
  for (int i = 0; i < strings; ++i) *m_Strings[i].m_pString = *other.m_Strings[i].m_pString;
}

void cDataRecord::RemoveCR() {
  for (const cStringDesc& desc : m_Strings) EraseCR(*desc.m_pString);
}

std::vector<std::uint8_t> cDataRecord::MakeFileBytes(int nVersion) {
  // A file holds the version word from BeginDataWrite, followed by the record.
  cByteWriter out(nVersion);
  BeginDataWrite(out);
  Write(out);
  return out.TakeBytes();
}

bool cDataRecord::SaveFile(std::string_view path) { return SaveDataFile(path, MakeFileBytes(DATA_VERSION)); }

// ---- data files -----------------------------------------------------------------

namespace {

// Data files are a few megabytes at most; anything far larger is not one, and
// is refused before memory is taken for it.
constexpr std::uintmax_t kMaxDataFileSize = 256u << 20;

}  // namespace

bool OpenDataRead(std::string_view path, cByteReader& in) {
  // An empty path is looked up as "err", and that name is also the one reported.
  const std::string_view name = path.empty() ? std::string_view("err") : path;
  std::vector<std::uint8_t> bytes;
  const plat::eReadFile result = plat::ReadFileBytes(name, kMaxDataFileSize, bytes);
  // A missing file fails with no report line, and the reader is left as it was.
  if (result == plat::eReadFile::Missing) return false;
  if (result != plat::eReadFile::Read) {
    // A folder, a pipe or a device where the file should be is damage like
    // an empty file, not a file that is missing: the same report line.
    in.Reset(std::span<const std::uint8_t>());
    // The reader is emptied first, so the report line reads byte 0 of 0 next to the reason.
    in.Fail(result == plat::eReadFile::TooLarge ? "the file is far too large to be a data file"
                                                : plat::ReadFailureReason(result));
    ReportDataReadFailure(in, name);
    return false;
  }
  // The reader takes ownership of the bytes, and the watcher is told about the file before the
  // version word is read.
  in.Reset(std::move(bytes));
  AnnounceDataRead(in, name);
  return BeginDataRead(in, name);
}

bool BeginDataRead(cByteReader& in, std::string_view name) {
  // Fewer than 4 bytes cannot hold the version word.
  if (in.Remaining() < 4) {
    in.Fail("the file is shorter than its version word");
    ReportDataReadFailure(in, name);
    return false;
  }
  const std::int32_t version = in.ReadI32();
  // Only versions from kOldestDataVersion to DATA_VERSION are read. The version becomes both the
  // reader's version and g_ReadVersion.
  if (version < kOldestDataVersion || version > DATA_VERSION) {
    in.Fail(FormatText("data version %d is not one this player reads (%d to %d)", version, kOldestDataVersion,
                       DATA_VERSION));
    ReportDataReadFailure(in, name);
    return false;
  }
  in.SetVersion(version);
  g_ReadVersion = version;
  return true;
}

void BeginDataWrite(cByteWriter& out) { out.WriteU32(static_cast<std::uint32_t>(out.Version())); }

bool SaveIsTrusted(std::string_view path) {
  // Saving is refused only while a fatal error is pending.
  if (!IsFatalPending()) return true;
  ReportPrintfLog("Save %.*s : refused, the game state is not trusted after an error", static_cast<int>(path.size()),
                  path.data());
  return false;
}

bool SaveDataFile(std::string_view path, const std::vector<std::uint8_t>& bytes) {
  // Only a failed write is logged; a successful one writes nothing to the log.
  if (WriteFileAtomic(path, bytes)) return true;
  ReportPrintfLog("Save %.*s : the file could not be written", static_cast<int>(path.size()), path.data());
  return false;
}

void ReportDataReadFailure(const cByteReader& in, std::string_view name) {
  // Example: a 3-byte file reports "the file is shorter than its version word (byte 0 of 3)".
  ReportPrintfLog("Load %.*s : %s (byte %zu of %zu)", static_cast<int>(name.size()), name.data(),
                  in.FailReason().empty() ? "read failed" : in.FailReason().c_str(), in.FailOffset(), in.Size());
}
