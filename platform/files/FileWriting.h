// Writing a file the user asked for, whole or not at all.
#pragma once

#include <cstdint>
#include <span>
#include <string>

// Writes `bytes` to the file `path`, replacing any file of that name. The bytes go to a new
// hidden file in the same folder, which is flushed to the disk, renamed to `path`, and the
// folder flushed after it, so `path` holds either what it held before or all of `bytes`, and no
// partial file is left when anything fails, nor when a TERM, INT or HUP ends the program during
// the save.
//
// The new file keeps the replaced file's permissions, and its owner and group where the process
// may give them; a file that did not exist gets 0666 less the umask. A symbolic link is written
// through: the file it points to is replaced and the link stays. Another hard link to the old
// file keeps the old contents.
//
// Throws EFCreateError, changing nothing, when the file cannot be made or may not be replaced:
// no such folder, no permission for the folder, a file the user may not write (for root: one
// that no one may write), a link to nothing, a folder or device of that name. Throws EWriteError
// when writing or renaming fails (a full disk), changing nothing, or when the folder cannot be
// flushed after the rename, the new contents then in place. The message names the file and the
// reason in Traditional Chinese, for the message box.
void WriteFileReplacing(const std::string& path, std::span<const std::uint8_t> bytes);
