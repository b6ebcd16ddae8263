#include "RunLog.h"

#include <algorithm>
#include <sstream>

namespace sweep {

namespace {

bool StartsWith(const std::string& line, const char* prefix) { return line.rfind(prefix, 0) == 0; }

bool IsFrameLine(const std::string& line) { return StartsWith(line, "    #"); }

bool IsReportLine(const std::string& line) {
  return StartsWith(line, "SWEEP-") || line.find("ERROR: ") != std::string::npos ||
         line.find(": runtime error: ") != std::string::npos;
}

// Where the stack under line `from` - 1 ends: at the next report line.
std::size_t StackEnd(const std::vector<std::string>& lines, std::size_t from) {
  std::size_t end = from;
  while (end < lines.size() && !IsReportLine(lines[end])) ++end;
  return end;
}

// The sound font is loaded once in a process, by its first MIDI tune, and
// kept. The sweep's workers do not warm it (that would leave the
// synthesiser's threads behind), so each run pays it at its first MIDI tune:
// a change that plays a MIDI tune at another load or frame than the
// unchanged run does (the story route's title music, another stage's) pays
// it there, past that frame's baseline. That first time is not the change's.
// Only the slow frame's own stack is looked at, so a run with a slow frame
// of its own beside that load keeps it. A frame slow for both at once, with
// the load on its stack when the limit passed, is taken for the load's.
bool StackLoadsSoundFont(const std::vector<std::string>& lines, std::size_t from) {
  const std::size_t end = StackEnd(lines, from);
  return std::any_of(lines.begin() + static_cast<std::ptrdiff_t>(from), lines.begin() + static_cast<std::ptrdiff_t>(end),
                     [](const std::string& line) {
                       return IsFrameLine(line) && line.find("fluid_synth_sfload") != std::string::npos;
                     });
}

// UBSan's "what" up to its values, which differ from run to run where the
// kind of fault does not.
std::string UbsanKind(std::string what) {
  std::size_t end = what.size();
  for (const char* cut : {" of ", " cannot ", " is outside", " by ", ": "}) {
    const std::size_t at = what.find(cut);
    if (at != std::string::npos && at > 0) end = std::min(end, at);
  }
  what.resize(end);
  return what;
}

}  // namespace

std::string ShortPath(const std::string& text) {
  for (const char* root : {"/src/", "/tools/", "/tests/"}) {
    const std::size_t at = text.find(root);
    if (at != std::string::npos) return text.substr(at + 1);
  }
  return text;
}

std::string FirstProjectFrame(const std::vector<std::string>& lines, std::size_t from) {
  for (std::size_t i = from; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (StartsWith(line, "SWEEP-")) break;
    if (line.find("    #") != 0 || line.find("/src/") == std::string::npos ||
        line.find("libsanitizer") != std::string::npos) {
      continue;
    }
    const std::size_t in = line.find(" in ");
    std::string where = ShortPath(line.substr(line.find("/src/")));
    std::string function = in == std::string::npos ? "" : line.substr(in + 4, line.find("/src/") - in - 5);
    const std::size_t paren = function.find('(');
    if (paren != std::string::npos) function.resize(paren);
    return where + " " + function;
  }
  return "(no project frame)";
}

bool FindingKey(const std::string& log, std::string& key) {
  std::vector<std::string> lines;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::string slow;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    const std::size_t ub = line.find(": runtime error: ");
    if (ub != std::string::npos) {
      key = ShortPath(line.substr(0, ub)) + " " + UbsanKind(line.substr(ub + 17));
      return true;
    }
    if (line.find("ERROR: AddressSanitizer") != std::string::npos ||
        line.find("ERROR: LeakSanitizer") != std::string::npos) {
      std::string what = line.substr(line.find("ERROR: ") + 7);
      const std::size_t on = what.find(" on ");
      if (on != std::string::npos) what.resize(on);
      key = FirstProjectFrame(lines, i + 1) + " " + what;
      return true;
    }
    if (StartsWith(line, "SWEEP-HANG")) {
      key = FirstProjectFrame(lines, i + 1) + " hang";
      return true;
    }
    if (StartsWith(line, "SWEEP-SLOW") && slow.empty() && !StackLoadsSoundFont(lines, i + 1)) {
      slow = FirstProjectFrame(lines, i + 1) + " slow";
    }
  }
  if (slow.empty()) return false;
  key = slow;
  return true;
}

}  // namespace sweep
