#pragma once
// Writing a whole file so that a failure never leaves half of it: the bytes go
// to a temporary file beside the target, every write is checked, the file is
// synced and closed, and only then renamed over the target. On failure the
// temporary file is removed and the previous file stays as it was. A process
// killed before its rename leaves its temporary ("<target>.tmp<pid>_<n>");
// the next write of the same target removes those whose process is gone,
// and those with this process's own id that it is not writing (an earlier
// process with the same id left them).

#include <cstdint>
#include <span>
#include <string>

namespace plat {

// `nativePath` is a Linux path whose folder exists. On failure `error`, when
// given, says what failed.
bool WriteFileAtomically(const std::string& nativePath, std::span<const std::uint8_t> bytes,
                         std::string* error = nullptr);

}  // namespace plat
