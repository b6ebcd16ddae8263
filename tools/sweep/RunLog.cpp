#include "RunLog.h"

#include <algorithm>
#include <cctype>

namespace sweep {

namespace {

bool StartsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '.'; }

// The length of the number that starts `text` at `at` ("-12", "0x7fff",
// "1.5e+300", "inf", "-nan"), or 0.
std::size_t NumberLength(const std::string& text, std::size_t at) {
  std::size_t end = at;
  if (end < text.size() && (text[end] == '-' || text[end] == '+')) ++end;
  for (const char* word : {"inf", "nan"}) {
    if (text.compare(end, 3, word) == 0) return end + 3 - at;
  }
  const std::size_t digits = end;
  if (text.compare(end, 2, "0x") == 0) {
    end += 2;
    while (end < text.size() && std::isxdigit(static_cast<unsigned char>(text[end])) != 0) ++end;
    return end > digits + 2 ? end - at : 0;
  }
  auto isDigit = [&text](std::size_t at) {
    return at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])) != 0;
  };
  while (isDigit(end)) ++end;
  if (end == digits) return 0;
  if (end < text.size() && text[end] == '.' && isDigit(end + 1)) {
    ++end;
    while (isDigit(end)) ++end;
  }
  if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
    std::size_t exponent = end + 1;
    if (exponent < text.size() && (text[exponent] == '-' || text[exponent] == '+')) ++exponent;
    const std::size_t exponentDigits = exponent;
    while (isDigit(exponent)) ++exponent;
    if (exponent > exponentDigits) end = exponent;
  }
  return end - at;
}

bool IsFrameLine(const std::string& line) { return StartsWith(line, "    #"); }

// A frame line's function and location: "    #3 0xADDR in FUNCTION LOCATION".
// The location is the checkout's path where the line names it (a path that
// may hold spaces), else the line's last word; the function is what lies
// between.
bool SplitFrame(const std::string& line, const std::string& sourceRoot, std::string& function,
                std::string& location) {
  const std::size_t in = line.find(" in ");
  std::size_t at = sourceRoot.empty() ? std::string::npos : line.rfind(" " + sourceRoot + "/");
  if (at == std::string::npos) at = line.rfind(' ');
  if (in == std::string::npos || at == std::string::npos || at <= in + 4) return false;
  function = line.substr(in + 4, at - in - 4);
  location = line.substr(at + 1);
  return true;
}

// "ns::cClass::Method" of "ns::cClass::Method(int, char const*) const": the
// parameters that end the name cut off. A name printed without them
// ("Method", "CallCatchingText<...::<lambda()> >") stays whole.
std::string WithoutParameters(std::string function) {
  for (const char* qualifier : {" const", " volatile", " &&", " &"}) {
    const std::size_t length = std::char_traits<char>::length(qualifier);
    if (function.size() > length && function.compare(function.size() - length, length, qualifier) == 0) {
      function.resize(function.size() - length);
    }
  }
  if (function.empty() || function.back() != ')') return function;
  int depth = 0;
  for (std::size_t i = function.size(); i-- > 0;) {
    if (function[i] == ')') ++depth;
    if (function[i] == '(' && --depth == 0) {
      // "(anonymous namespace)" alone is no parameter list.
      if (i > 0) function.resize(i);
      return function;
    }
  }
  return function;
}

// A frame in the player's own code: under the checkout's src/ (not the
// sweep's or the runner's, nor the sanitizers' own, whose line tables name
// a src/ of their own).
bool IsPlayerCode(const std::string& location, const std::string& sourceRoot) {
  if (!sourceRoot.empty()) return StartsWith(location, sourceRoot + "/src/");
  return location.find("/src/") != std::string::npos && location.find("libsanitizer") == std::string::npos;
}

}  // namespace

std::string ShortPath(const std::string& path, const std::string& sourceRoot) {
  if (!sourceRoot.empty() && StartsWith(path, sourceRoot + "/")) return path.substr(sourceRoot.size() + 1);
  std::size_t best = std::string::npos;
  for (const char* root : {"/src/", "/tools/", "/tests/"}) {
    const std::size_t at = path.rfind(root);
    if (at != std::string::npos && (best == std::string::npos || at > best)) best = at;
  }
  return best == std::string::npos ? path : path.substr(best + 1);
}

std::string WithoutValues(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const bool wordStart = i == 0 || !IsWordChar(text[i - 1]);
    const std::size_t length = wordStart ? NumberLength(text, i) : 0;
    if (length > 0 && (i + length == text.size() || !IsWordChar(text[i + length]) || text[i + length] == '.')) {
      out += 'N';
      i += length;
    } else {
      out += text[i++];
    }
  }
  return out;
}

std::string FirstProjectFrame(const std::vector<std::string>& lines, std::size_t from, const std::string& sourceRoot) {
  bool inStack = false;
  for (std::size_t i = from; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    // The stack ends at the blank line after its frames: what follows (where
    // ASan's memory was allocated or freed) is another stack.
    if (StartsWith(line, "SWEEP-") || (inStack && line.empty())) break;
    inStack = inStack || IsFrameLine(line);
    std::string function;
    std::string location;
    if (!IsFrameLine(line) || !SplitFrame(line, sourceRoot, function, location)) continue;
    if (!IsPlayerCode(location, sourceRoot)) continue;
    return ShortPath(location, sourceRoot) + " " + WithoutParameters(function);
  }
  return "(no project frame)";
}

bool FindingIn(const std::string& log, const std::string& sourceRoot, sLogFinding& finding) {
  std::vector<std::string> lines;
  std::vector<std::size_t> starts;
  for (std::size_t at = 0; at < log.size();) {
    const std::size_t end = std::min(log.find('\n', at), log.size());
    lines.push_back(log.substr(at, end - at));
    starts.push_back(at);
    at = end + 1;
  }
  bool slow = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    std::string key;
    const std::size_t ub = line.find(": runtime error: ");
    if (ub != std::string::npos) {
      key = ShortPath(line.substr(0, ub), sourceRoot) + " " + WithoutValues(line.substr(ub + 17));
    } else if (line.find("ERROR: AddressSanitizer") != std::string::npos ||
               line.find("ERROR: LeakSanitizer") != std::string::npos) {
      std::string what = line.substr(line.find("ERROR: ") + 7);
      // Where (an address) and on which thread differ from run to run.
      for (const char* cut : {" on ", " (thread "}) {
        const std::size_t at = what.find(cut);
        if (at != std::string::npos) what.resize(at);
      }
      key = FirstProjectFrame(lines, i + 1, sourceRoot) + " " + WithoutValues(what);
    } else if (StartsWith(line, "SWEEP-HANG")) {
      key = FirstProjectFrame(lines, i + 1, sourceRoot) + " hang";
    } else if (StartsWith(line, "SWEEP-SLOW") && !slow) {
      // Kept unless a fault or hang comes later, which is the finding then.
      slow = true;
      finding = {FirstProjectFrame(lines, i + 1, sourceRoot) + " slow", starts[i]};
      continue;
    } else {
      continue;
    }
    finding = {key, starts[i]};
    return true;
  }
  return slow;
}

}  // namespace sweep
