#pragma once
// What a sweep run's log says: the key of its finding, if it has one.
//
// A run's log is the player's standard error, with the sanitizers' reports
// and the sweep's own lines in it:
//   "file:line:col: runtime error: what"   UBSan, with its stack after it;
//   "==PID==ERROR: AddressSanitizer: what on ..."  ASan, its stack after it;
//   "SWEEP-HANG: frame N ..."   a frame that never ended, its stack after it;
//   "SWEEP-SLOW: frame N ..."   a load or frame past its processor time,
//                               its stack at that moment after it;
//   "SWEEP-CPU", "SWEEP-END"    the run's times and its end.
// A stack is the sanitizers' frame lines, "    #N 0xADDR in function
// /path/file.cpp:line:col".
//
// The key names the fault, not the run: a sanitizer report's kind and
// place in the project's code (the values differ from run to run), a hang's
// or a slow frame's innermost project frame. Runs showing one fault share
// its key, so the summary lists each fault once.

#include <string>
#include <vector>

namespace sweep {

// `text` from the project's own folder on (src/, tools/, tests/), without
// the checkout's path.
std::string ShortPath(const std::string& text);

// "file:line:col function" of the first frame in the project's code in the
// stack under line `from` - 1, or "(no project frame)".
std::string FirstProjectFrame(const std::vector<std::string>& lines, std::size_t from);

// The key of the run's finding: its first sanitizer report or hang; else
// its first slow load or frame that is not the sound font's load. False
// when the log holds none.
bool FindingKey(const std::string& log, std::string& key);

}  // namespace sweep
