// The reason behind a failed system call, as a user reads it.
#pragma once

#include <string>

// A Traditional Chinese sentence for the error number `error` (errno), ending in its code in
// brackets ("磁碟空間不足（錯誤碼 28）"), for the errors opening or saving a file can meet; any
// other error keeps the system's own text before the code.
std::string SystemErrorText(int error);
