#pragma once
// Opening a file the player writes by a fixed name in its working folder (the
// report, the debug log, the single-instance lock). Whoever can write the
// folder can put something else under that name: a symbolic link would make
// the player write, or truncate, the file it points to wherever that is, and
// a named pipe would make the open wait for a reader for ever. Only a regular
// file is opened: a link in the name's last component is not followed, and a
// pipe, a device or a folder is refused at once, before anything is
// truncated.

#include <cstdio>
#include <string>

namespace plat {

enum class eOpenRegular {
  Read,                 // an existing file, for reading
  ReadWriteCreate,      // for reading and writing, created when missing, kept as it is
  WriteCreateTruncate,  // for writing, created when missing, emptied
  AppendExisting,       // an existing file, for writing at its end
};

// The open file's descriptor (close-on-exec), or -1 with `error`, when
// given, saying why: "a symbolic link", "not a regular file" or the
// system's reason.
int OpenRegularFile(const std::string& nativePath, eOpenRegular mode, std::string* error = nullptr);

// The same as a stdio stream (binary); null with `error` when it fails.
std::FILE* OpenRegularFileStream(const std::string& nativePath, eOpenRegular mode, std::string* error = nullptr);

// True when an open for writing, created when missing, would succeed: the
// file is a regular one that can be written, or it is missing from a folder
// where a file can be made. Nothing is made, emptied or changed; false with
// `error` as OpenRegularFile gives it.
bool RegularFileCouldBeWritten(const std::string& nativePath, std::string* error = nullptr);

}  // namespace plat
