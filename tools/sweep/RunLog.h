#pragma once
// What a sweep run's log says: the key of its finding, if it has one, and
// where the finding's report begins.
//
// A run's log is the player's standard error, with the sanitizers' reports
// and the sweep's own lines in it:
//   "PATH:line:col: runtime error: what"   UBSan, with its stack after it;
//   "==PID==ERROR: AddressSanitizer: what on ..."  ASan, its stack after it;
//   "SWEEP-HANG: frame N ..."   a frame that never ended, its stack after it;
//   "SWEEP-SLOW: frame N ..."   a load or frame past its processor time,
//                               its stack at that moment after it;
//   "SWEEP-CPU", "SWEEP-END"    the run's times and its end.
// A stack is the sanitizers' frame lines: "    #N 0xADDR in FUNCTION
// PATH:line[:col]" for code with line tables, "    #N 0xADDR in FUNCTION
// (LIBRARY+0xOFFSET)" or "    #N 0xADDR  (LIBRARY+0xOFFSET)" for the rest.
//
// The key names the fault, not the run: a sanitizer report's text with its
// values as "N" (sizes, addresses, operands differ from run to run) at its
// place in the project's code, or a hang's or a slow frame's innermost frame
// in the player's code (under SOURCE-ROOT/src/). Runs showing one fault
// share its key, so the summary lists each fault once. Paths in keys are
// from the checkout's folder (SOURCE-ROOT) on.

#include <cstddef>
#include <string>
#include <vector>

namespace sweep {

struct sLogFinding {
  std::string key;
  std::size_t at = 0;  // where its report begins in the log
};

// `path` from the checkout's folder on ("src/world/Hero.cpp:52:7"); a path
// outside it from its last src/, tools/ or tests/ on.
std::string ShortPath(const std::string& path, const std::string& sourceRoot);

// `text` with each number (decimal, hexadecimal, floating, inf, nan) that
// stands as a word of its own written "N".
std::string WithoutValues(const std::string& text);

// "PATH:line function" of the first frame in the player's code in the stack
// that starts at line `from` (up to the blank line after its frames), or
// "(no project frame)".
std::string FirstProjectFrame(const std::vector<std::string>& lines, std::size_t from, const std::string& sourceRoot);

// The run's finding: its first sanitizer report or hang, else its first slow
// load or frame. False when the log holds none.
bool FindingIn(const std::string& log, const std::string& sourceRoot, sLogFinding& finding);

}  // namespace sweep
