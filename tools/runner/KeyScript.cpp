/*
 * Reads a key script's text into two stores: a frame-keyed map of held-key lists and a queue of
 * answers in line order. Each line is split into words with their offsets, and the first word must
 * be a non-negative frame number. The words after it are turned into virtual-key codes until a
 * word "answer" in any case hands the rest to ParseAnswer. For text and file answers, ParseAnswer
 * rereads the raw line so that blanks and '#' survive. During a run, KeysAt finds the last key
 * line at or before a frame, and TakeAnswer pops the front answer once its frame is reached.
 */
#include "KeyScript.h"

#include <cctype>
#include <cstdlib>
#include <sstream>
#include <utility>

#include "platform/VirtualKeys.h"

namespace runner {

namespace {

// KeysAt returns this by reference when no key line comes at or before the frame; being static,
// the reference stays valid.
const std::vector<int> kNoKeys;

std::string Upper(std::string text) {
  // The cast through unsigned char matters because std::toupper on a negative char, such as a
  // UTF-8 byte where char is signed, is undefined.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// The words of a line up to its end or a comment ('#'), each with the offset
// where it starts.
std::vector<std::pair<std::string, std::size_t>> WordsOf(const std::string& line) {
  std::vector<std::pair<std::string, std::size_t>> words;
  std::size_t at = 0;
  while (true) {
    at = line.find_first_not_of(" \t\r", at);
    if (at == std::string::npos || line[at] == '#') break;
    // '#' also ends a word, so "LEFT#x" yields LEFT and stops the line there.
    const std::size_t end = line.find_first_of(" \t\r#", at);
    words.emplace_back(line.substr(at, end - at), at);
    if (end == std::string::npos || line[end] == '#') break;
    at = end;
  }
  return words;
}

// The text of `answer text` or `answer file`: everything from the first
// character after the blanks at `from` to the line's end, '#' included (the
// carriage return of a line ended by CR LF is no part of it).
std::string RestOfLine(const std::string& line, std::size_t from) {
  const std::size_t start = line.find_first_not_of(" \t", from);
  if (start == std::string::npos) return {};
  std::string rest = line.substr(start);
  // Only a trailing CR kept by getline on CR LF text is dropped, so a text answer's trailing
  // spaces stay.
  if (!rest.empty() && rest.back() == '\r') rest.pop_back();
  return rest;
}

// The answer of a line whose words from `first` on are "answer KIND ...";
// false with the reason when it cannot be read.
bool ParseAnswer(const std::vector<std::pair<std::string, std::size_t>>& words, std::size_t first,
                 const std::string& line, sAnswer& answer, std::string& reason) {
  // `first` is the index of the word "answer"; any value other than 1 means key names stood
  // between the frame and it.
  if (first != 1) {
    reason = "keys and an answer cannot share a line";
    return false;
  }
  if (words.size() < 3) {
    reason = "answer yes, no, cancel, text or file";
    return false;
  }
  const std::string kind = Upper(words[2].first);
  if (kind == "TEXT" || kind == "FILE") {
    answer.kind = kind == "TEXT" ? sAnswer::eKind::kText : sAnswer::eKind::kFile;
    // The value is read from the raw line after the kind word's offset plus its length, so "5
    // answer text a # b" gives "a # b", though WordsOf stopped at '#'.
    answer.value = RestOfLine(line, words[2].second + words[2].first.size());
    // An empty text answer is accepted; an empty path is not.
    if (answer.kind == sAnswer::eKind::kFile && answer.value.empty()) {
      reason = "answer file needs a path";
      return false;
    }
    return true;
  }
  if (kind == "YES") answer.kind = sAnswer::eKind::kYes;
  else if (kind == "NO") answer.kind = sAnswer::eKind::kNo;
  else if (kind == "CANCEL") answer.kind = sAnswer::eKind::kCancel;
  else {
    reason = "answer yes, no, cancel, text or file";
    return false;
  }
  // WordsOf already dropped any comment, so a fourth word is real text.
  if (words.size() > 3) {
    reason = "nothing may follow answer " + words[2].first + " but a comment";
    return false;
  }
  return true;
}

}  // namespace

int VirtualKeyFromName(const std::string& rawName) {
  const std::string name = Upper(rawName);
  // The whole rest must be hex and within 1 to 0xFF: "0x5A" gives 0x5A, while "0x100" and "0x5G"
  // give -1.
  if (name.size() > 2 && name[0] == '0' && name[1] == 'X') {
    char* end = nullptr;
    const long code = std::strtol(name.c_str() + 2, &end, 16);
    if (end == nullptr || *end != '\0' || code <= 0 || code > 0xFF) return -1;
    return static_cast<int>(code);
  }
  // Upper has already run, so "a" becomes 'A', 0x41.
  if (name.size() == 1 && (std::isupper(static_cast<unsigned char>(name[0])) ||
                           std::isdigit(static_cast<unsigned char>(name[0])))) {
    return name[0];  // letters and digits are their own codes
  }
  // "F5" gives VK_F1 + 4, while "F0" and "F13" give -1; a lone "F" was already taken as a letter.
  if (name.size() >= 2 && name[0] == 'F' && std::isdigit(static_cast<unsigned char>(name[1]))) {
    const int n = std::atoi(name.c_str() + 1);
    if (n >= 1 && n <= 12) return plat::VK_F1 + n - 1;
    return -1;
  }
  static const std::map<std::string, int> kNames = {
      {"LEFT", plat::VK_LEFT},     {"RIGHT", plat::VK_RIGHT},   {"UP", plat::VK_UP},
      {"DOWN", plat::VK_DOWN},     {"SPACE", plat::VK_SPACE},   {"RETURN", plat::VK_RETURN},
      {"ESCAPE", plat::VK_ESCAPE}, {"SHIFT", plat::VK_SHIFT},   {"CONTROL", plat::VK_CONTROL},
  };
  const auto found = kNames.find(name);
  return found == kNames.end() ? -1 : found->second;
}

bool cKeyScript::Parse(const std::string& text, std::string& error) {
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    // Every line is counted, blank and comment lines too, so reported numbers match the file.
    ++number;
    auto refuse = [&](const std::string& reason) {
      error = "line " + std::to_string(number) + ": " + reason;
      return false;
    };
    const auto words = WordsOf(line);
    if (words.empty()) continue;
    char* end = nullptr;
    const long long frame = std::strtoll(words[0].first.c_str(), &end, 10);
    if (end == nullptr || *end != '\0' || frame < 0) return refuse("a frame number must come first");
    std::vector<int> keys;
    std::size_t index = 1;
    for (; index < words.size() && Upper(words[index].first) != "ANSWER"; ++index) {
      const int code = VirtualKeyFromName(words[index].first);
      if (code < 0) return refuse("unknown key " + words[index].first);
      keys.push_back(code);
    }
    if (index == words.size()) {
      // An empty list releases all keys from that frame on; a second line for the same frame
      // replaces the first.
      m_KeyLines[frame] = keys;
      continue;
    }
    sAnswer answer;
    answer.frame = frame;
    std::string reason;
    if (!ParseAnswer(words, index, line, answer, reason)) return refuse(reason);
    // Answers keep the order of the lines and are not sorted by frame.
    m_Answers.push_back(answer);
  }
  return true;
}

const std::vector<int>& cKeyScript::KeysAt(std::int64_t frame) const {
  // upper_bound finds the first key line after `frame`, and the one before it is the last at or
  // before it: with lines at 0 and 30, frame 29 takes the line at 0 and frame 30 the line at 30.
  auto it = m_KeyLines.upper_bound(frame);
  if (it == m_KeyLines.begin()) return kNoKeys;
  return std::prev(it)->second;
}

bool cKeyScript::TakeAnswer(std::int64_t frame, sAnswer& answer) {
  // Only the front answer is checked, so one written later waits behind an earlier-written answer
  // with a larger frame; each answer is used once.
  if (m_Answers.empty() || m_Answers.front().frame > frame) return false;
  answer = m_Answers.front();
  m_Answers.pop_front();
  return true;
}

}  // namespace runner
