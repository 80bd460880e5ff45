/*
 * Turns an errno value into a message: fixed wording for the listed codes, the C library's for
 * others, with the number appended to both.
 */
#include "SystemError.h"

#include <cerrno>
#include <cstring>

namespace {

const char* Text(int error)
{
    switch (error) {
    case EACCES:
    case EPERM: return "沒有權限";
    case EROFS: return "這是唯讀的檔案系統";
    case ENOSPC: return "磁碟空間不足";
    case EDQUOT: return "超出磁碟配額";
    case ENOENT: return "沒有這個檔案或資料夾";
    case ENOTDIR: return "不是資料夾";
    case EISDIR: return "這是資料夾";
    case ENAMETOOLONG: return "檔名或路徑太長";
    case ELOOP: return "符號連結太多層";
    case EIO: return "磁碟讀寫錯誤";
    case EXDEV: return "不能跨越不同的檔案系統";
    case EFBIG: return "檔案太大";
    default: return nullptr;
    }
}

}  // namespace

std::string SystemErrorText(int error)
{
    const char* text = Text(error);
    // The GNU strerror_r, unlike strerror, shares no buffer with other threads.
    char system[256];
    // The returned pointer must be used, since the GNU function may return a static text and leave
    // the buffer unfilled.
    if (!text)
        text = strerror_r(error, system, sizeof system);
    return std::string(text) + "（錯誤碼 " + std::to_string(error) + "）";
}
