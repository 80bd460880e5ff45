// Writing a file the user asked for, whole or not at all.
#pragma once

#include <cstdint>
#include <span>
#include <string>

// Writes `bytes` to the file `path`, replacing any file of that name. The bytes go to a new
// hidden file in the same folder, which is flushed to the disk and then renamed to `path`, so
// `path` holds either what it held before or all of `bytes`, and no partial file is left when
// anything fails. The file gets the permissions new files get (0666 less the umask). Throws
// EFCreateError when the file cannot be made in that folder (no such folder, no permission)
// and EWriteError when writing or renaming it fails (a full disk); the message names the file
// and the reason in Traditional Chinese, for the message box.
void WriteFileReplacing(const std::string& path, std::span<const std::uint8_t> bytes);
