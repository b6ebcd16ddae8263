#pragma once
// Reading a file into memory, bounded: every loader of the player reads its
// file through here and parses it from memory. Only a regular file is read:
// a folder, a named pipe or a device where a file should be is refused at
// once (NotRegular), and never makes the player wait for a writer that may
// not come.

#include <cstdint>
#include <string_view>
#include <vector>

namespace plat {

enum class eReadFile {
  Read,
  Missing,     // nothing of that name
  NotRegular,  // a folder, a named pipe or a device of that name
  TooLarge,
  Failed,
};

// Reads the regular file at the program path (resolved by NativePath) into
// `bytes`. A file larger than `maxBytes` is not read (TooLarge). `bytes` is
// empty unless the result is Read.
eReadFile ReadFileBytes(std::string_view programPath, std::uintmax_t maxBytes, std::vector<std::uint8_t>& bytes);

// Why a read gave `result`, for a report line; "" for Read and Missing (no
// file is not a fault of the file).
const char* ReadFailureReason(eReadFile result);

// Reads the first `count` bytes of the regular file at the program path, or
// the whole file when it is shorter, into `bytes`; what follows is not read.
// `bytes` is empty unless the result is Read.
eReadFile ReadFileStart(std::string_view programPath, std::size_t count, std::vector<std::uint8_t>& bytes);

// The size of the regular file at the program path; 0 when there is none
// (nothing of that name, a folder, a pipe or a device).
std::uintmax_t RegularFileBytes(std::string_view programPath);

}  // namespace plat
