#pragma once
// Starting another program and reading what it prints: the tools and the
// benchmarks run a fresh process of a program (often themselves, with an
// argument that makes them a child) when what they measure is a first start.

#include <string>
#include <vector>

namespace plat {

// What a program run to its end left.
struct sProgramRun {
  bool started = false;  // false when the program could not be started at all
  int exitStatus = -1;   // its exit status, or -1 when a signal ended it
  std::string output;    // everything it wrote to its standard output
};

// Runs the program at the Linux path `program` with `arguments` (the first
// one is the program's own name, as argv[0]) and this process's environment,
// its standard output read whole, its standard error left as this process's;
// returns once it has ended.
sProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments);

// The Linux path of the program this process runs.
std::string ThisProgramPath();

}  // namespace plat
