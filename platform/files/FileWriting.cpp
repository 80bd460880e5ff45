#include "FileWriting.h"

#include "Exceptions.h"
#include "seams/TWriteFault.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using Step = TWriteFault::Step;

// Why a file could not be written, as a user reads it.
std::string Reason(int error)
{
    switch (error) {
    case EACCES:
    case EPERM: return "沒有寫入這個資料夾的權限";
    case ENOENT: return "資料夾不存在";
    case ENOTDIR: return "路徑中有一段不是資料夾";
    case ENOSPC: return "磁碟空間不足";
    case EDQUOT: return "超出磁碟配額";
    case EROFS: return "這是唯讀的檔案系統";
    case EISDIR: return "已有同名的資料夾";
    case ENAMETOOLONG: return "檔名或路徑太長";
    case EFBIG: return "檔案太大";
    case EIO: return "磁碟讀寫錯誤";
    default: {
        // The GNU strerror_r, unlike strerror, shares no buffer with other threads.
        char text[256];
        return std::string(strerror_r(error, text, sizeof text)) + "（錯誤碼 " + std::to_string(error) + "）";
    }
    }
}

std::string Message(const std::string& path, int error)
{
    return "無法儲存「" + path + "」：" + Reason(error);
}

// The permissions a new file gets here. The umask can only be read by setting it.
mode_t NewFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Writes everything; false with errno set when a write fails.
bool WriteAll(int fd, std::span<const std::uint8_t> bytes)
{
    if (const int error = TWriteFault::At(Step::Write)) {
        (void)!::write(fd, bytes.data(), bytes.size() / 2);
        errno = error;
        return false;
    }
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        bytes = bytes.subspan(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace

void WriteFileReplacing(const std::string& path, std::span<const std::uint8_t> bytes)
{
    const std::size_t slash = path.rfind('/');
    if (path.empty() || slash == path.size() - 1)
        throw EFCreateError(Message(path, EISDIR));
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);

    // Beside the target, so the rename stays within one file system; short, so a long name fits.
    std::string temporary = folder + "/.pixel-paths-XXXXXX";
    int fd = -1;
    if (const int error = TWriteFault::At(Step::Create))
        errno = error;
    else
        fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        throw EFCreateError(Message(path, errno));

    auto fail = [&](int error) {
        if (fd >= 0)
            ::close(fd);
        ::unlink(temporary.c_str());
        throw EWriteError(Message(path, error));
    };
    if (::fchmod(fd, NewFileMode()) != 0 || !WriteAll(fd, bytes) || ::fsync(fd) != 0)
        fail(errno);
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0)
        fail(errno);
    if (const int error = TWriteFault::At(Step::Rename))
        fail(error);
    if (::rename(temporary.c_str(), path.c_str()) != 0)
        fail(errno);
}
