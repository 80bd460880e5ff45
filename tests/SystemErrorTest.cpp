/*
 * Feeds errno values to SystemErrorText and compares each whole returned string, wording and code
 * together, with a fixed table.
 */
#include "SystemError.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

TEST(SystemErrorText, NamesTheErrorsOfOpeningAndSavingInChineseWithTheCode)
{
    struct Case {
        int error;
        const char* text;
    };
    // The codes in the texts are Linux's errno numbers, such as 122 for EDQUOT. EACCES and EPERM
    // share their wording, so only 13 and 1 tell them apart.
    const Case cases[] = {
        {EACCES, "沒有權限（錯誤碼 13）"},
        {EPERM, "沒有權限（錯誤碼 1）"},
        {EROFS, "這是唯讀的檔案系統（錯誤碼 30）"},
        {ENOSPC, "磁碟空間不足（錯誤碼 28）"},
        {EDQUOT, "超出磁碟配額（錯誤碼 122）"},
        {ENOENT, "沒有這個檔案或資料夾（錯誤碼 2）"},
        {ENOTDIR, "不是資料夾（錯誤碼 20）"},
        {EISDIR, "這是資料夾（錯誤碼 21）"},
        {ENAMETOOLONG, "檔名或路徑太長（錯誤碼 36）"},
        {ELOOP, "符號連結太多層（錯誤碼 40）"},
        {EIO, "磁碟讀寫錯誤（錯誤碼 5）"},
        {EXDEV, "不能跨越不同的檔案系統（錯誤碼 18）"},
        {EFBIG, "檔案太大（錯誤碼 27）"},
        // Any other error keeps the system's text (the tests run in the C locale).
        {EBADF, "Bad file descriptor（錯誤碼 9）"},
    };
    // EXPECT_EQ lets the loop go on after a mismatch, so one run reports every wrong text.
    for (const Case& c : cases)
        EXPECT_EQ(SystemErrorText(c.error), c.text) << "error " << c.error;
}

}  // namespace
