#include "FileWriting.h"

#include "Exceptions.h"
#include "SystemError.h"
#include "seams/TWriteFault.h"

#include <fcntl.h>
#include <limits.h>  // NOLINT(modernize-deprecated-headers): POSIX defines PATH_MAX here, not <climits>
#include <pthread.h>
#include <signal.h>  // NOLINT(modernize-deprecated-headers): POSIX declares sigaction here, not <csignal>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iterator>
#include <mutex>
#include <semaphore>

namespace {

using Step = TWriteFault::Step;

// Why a file could not be written, as a user reads it: in the words of a save where the error
// can only mean one thing here, else the system error's own text.
std::string Reason(int error)
{
    switch (error) {
    case EACCES:
    case EPERM: return "沒有寫入這個資料夾的權限";
    case ENOENT: return "資料夾不存在";
    case ENOTDIR: return "路徑中有一段不是資料夾";
    case EISDIR: return "已有同名的資料夾";
    default: return SystemErrorText(error);
    }
}

std::string Message(const std::string& path, const std::string& reason)
{
    return "無法儲存「" + path + "」：" + reason;
}

// --- Removing the hidden file when the program is ended during a save -------------------------

// While a hidden file exists, a TERM, INT or HUP (a logout, Ctrl+C, a closed terminal) removes
// it before the signal takes its course. The handler touches only these fixed slots, unlink,
// sigaction, nanosleep and raise, which are safe in a signal handler; saves in several threads at
// once each hold a slot of their own, and a save that finds every slot taken waits for one.
//
// A save's own thread blocks the signals while it makes its hidden file, so the handler may run
// on another thread meanwhile: it marks the program as ending, waits the few microseconds until
// a file being made is held, and a save that starts making one after the mark makes none.
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
constexpr int kSlots = 8;

struct Slot {
    // Making: the hidden file is being made. Removed: the handler took the hidden file away, and
    // the program went on.
    enum State : int { Free, Reserved, Making, Held, Removed };
    std::atomic<int> state{Free};
    char path[PATH_MAX];
};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler reads the slots' states");

Slot slots[kSlots];
std::counting_semaphore<kSlots> freeSlots(kSlots);
struct sigaction previous[std::size(kSignals)];
std::mutex installing;
int saving = 0;  // saves under way, guarded by `installing`
// Set by the handler; cleared when the last save under way at the signal is over, in case the
// program went on.
std::atomic<bool> ending{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler sets it");

extern "C" void RemoveHiddenFiles(int signal)
{
    const int saved = errno;
    ending.store(true);
    for (Slot& slot : slots) {
        // At most some 100 ms, should a thread making its file be stopped.
        for (int wait = 0; slot.state.load() == Slot::Making && wait < 10000; ++wait) {
            const timespec pause{0, 10000};
            ::nanosleep(&pause, nullptr);
        }
        int held = Slot::Held;
        if (slot.state.compare_exchange_strong(held, Slot::Removed))
            ::unlink(slot.path);
    }
    // The signal then does what it would have done without the save: by default, end the
    // program. It is blocked while this handler runs, so it arrives as the handler returns.
    for (std::size_t i = 0; i < std::size(kSignals); ++i)
        if (kSignals[i] == signal)
            ::sigaction(signal, &previous[i], nullptr);
    ::raise(signal);
    errno = saved;
}

// The hidden file of one save, made and registered with the signals blocked in this thread.
class HiddenFile {
public:
    HiddenFile()
    {
        freeSlots.acquire();
        for (Slot& s : slots) {
            int free = Slot::Free;
            if (s.state.compare_exchange_strong(free, Slot::Reserved)) {
                slot_ = &s;
                break;
            }
        }
        std::lock_guard lock(installing);
        if (saving++ > 0)
            return;
        struct sigaction action {};
        action.sa_handler = RemoveHiddenFiles;
        action.sa_flags = SA_RESTART;
        sigemptyset(&action.sa_mask);
        for (int signal : kSignals)
            sigaddset(&action.sa_mask, signal);
        for (std::size_t i = 0; i < std::size(kSignals); ++i) {
            ::sigaction(kSignals[i], nullptr, &previous[i]);
            // A signal the program ignores stays ignored.
            if (previous[i].sa_handler != SIG_IGN)
                ::sigaction(kSignals[i], &action, nullptr);
        }
    }
    ~HiddenFile()
    {
        Forget();
        if (slot_)
            slot_->state.store(Slot::Free);
        freeSlots.release();
        std::lock_guard lock(installing);
        if (--saving == 0) {
            for (std::size_t i = 0; i < std::size(kSignals); ++i)
                ::sigaction(kSignals[i], &previous[i], nullptr);
            ending.store(false);
        }
    }
    HiddenFile(const HiddenFile&) = delete;
    HiddenFile& operator=(const HiddenFile&) = delete;

    // Makes a new file of a free name from `pattern` (ending in XXXXXX); its descriptor, or -1
    // with errno set.
    int Create(std::string& pattern)
    {
        sigset_t blocked, before;
        sigemptyset(&blocked);
        for (int signal : kSignals)
            sigaddset(&blocked, signal);
        ::pthread_sigmask(SIG_BLOCK, &blocked, &before);
        if (slot_)
            slot_->state.store(Slot::Making);
        // After a signal's handler has begun, no new hidden file.
        const bool refused = ending.load();
        const int fd = refused ? -1 : ::mkostemp(pattern.data(), O_CLOEXEC);
        const int error = refused ? EINTR : errno;
        if (slot_) {
            const bool held = fd >= 0 && pattern.size() < sizeof slot_->path;
            if (held)
                std::memcpy(slot_->path, pattern.c_str(), pattern.size() + 1);
            slot_->state.store(held ? Slot::Held : refused ? Slot::Removed : Slot::Reserved);
        }
        ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
        errno = error;
        return fd;
    }

    // The hidden file is gone (renamed or removed): a signal leaves its name alone.
    void Forget()
    {
        int held = Slot::Held;
        if (slot_)
            slot_->state.compare_exchange_strong(held, Slot::Reserved);
    }

    // Whether a signal removed the hidden file while the program's own handler kept it going.
    bool Removed() const { return slot_ && slot_->state.load() == Slot::Removed; }

private:
    Slot* slot_ = nullptr;
};

// --- What is replaced ------------------------------------------------------------------------

// The umask, read without setting it: setting it to read it would give files that other threads
// make meanwhile the wrong permissions. -1 when the system does not tell it.
int Umask()
{
    const int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    char text[8192];
    std::size_t size = 0;
    for (ssize_t n; size < sizeof text - 1 && (n = ::read(fd, text + size, sizeof text - 1 - size)) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        size += static_cast<std::size_t>(n);
    }
    ::close(fd);
    text[size] = '\0';
    const char* line = std::strstr(text, "\nUmask:");
    if (!line)
        return -1;
    char* end = nullptr;
    const long mask = std::strtol(line + 7, &end, 8);
    return end == line + 7 || mask < 0 || mask > 0777 ? -1 : static_cast<int>(mask);
}

// The file a save replaces: the name itself, or the file a symbolic link names.
struct Target {
    std::string file;
    bool exists = false;
    struct stat info {};
};

// The error number that keeps the user from writing the file, or 0. The folder's permission
// would let a rename replace even a read-only file; the file's own decides. Root passes every
// permission check, so for root a file with no write permission for anyone is read-only, as a
// file with no execute permission for anyone cannot be run by root either.
int NotWritable(const Target& target)
{
    if (::faccessat(AT_FDCWD, target.file.c_str(), W_OK, AT_EACCESS) != 0)
        return errno;
    if (::geteuid() == 0 && (target.info.st_mode & 0222) == 0)
        return EACCES;
    return 0;
}

Target Resolve(const std::string& path)
{
    Target target{path};
    struct stat link {};
    if (::lstat(path.c_str(), &link) != 0) {
        if (errno == ENOENT)
            return target;
        throw EFCreateError(Message(path, Reason(errno)));
    }
    if (S_ISLNK(link.st_mode)) {
        char* real = ::realpath(path.c_str(), nullptr);
        if (!real) {
            const int error = errno;
            throw EFCreateError(Message(path, error == ENOENT ? "這個符號連結指向的檔案不存在" : Reason(error)));
        }
        target.file = real;
        std::free(real);
    }
    if (::stat(target.file.c_str(), &target.info) != 0)
        throw EFCreateError(Message(path, Reason(errno)));
    target.exists = true;
    if (S_ISDIR(target.info.st_mode))
        throw EFCreateError(Message(path, Reason(EISDIR)));
    if (!S_ISREG(target.info.st_mode))
        throw EFCreateError(Message(path, "這不是一般的檔案"));
    if (const int error = NotWritable(target))
        throw EFCreateError(
            Message(path, error == EACCES || error == EPERM ? "沒有寫入這個檔案的權限" : Reason(error)));
    return target;
}

// Gives the hidden file the owner, group and permissions of the file it replaces, or those of a
// new file. An owner or group the process may not give is left as it is, and with it the
// set-user or set-group bit, which would otherwise pass to the wrong user.
bool TakeOver(int fd, const Target& target)
{
    if (!target.exists) {
        const int mask = Umask();
        // Without the umask, the hidden file keeps its private 0600.
        return mask < 0 || ::fchmod(fd, 0666 & ~static_cast<mode_t>(mask)) == 0;
    }
    struct stat made {};
    if (::fstat(fd, &made) != 0)
        return false;
    mode_t mode = target.info.st_mode & 07777;
    auto give = [&](uid_t owner, gid_t group, mode_t bit) {
        if (::fchown(fd, owner, group) == 0)
            return true;
        if (errno != EPERM && errno != EINVAL)
            return false;
        mode &= ~bit;
        return true;
    };
    if (made.st_uid != target.info.st_uid && !give(target.info.st_uid, static_cast<gid_t>(-1), S_ISUID))
        return false;
    if (made.st_gid != target.info.st_gid && !give(static_cast<uid_t>(-1), target.info.st_gid, S_ISGID))
        return false;
    return ::fchmod(fd, mode) == 0;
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

// Flushes the folder, so that the rename in it survives a power cut. A file system that cannot
// flush a folder (EINVAL) keeps its renames by itself.
int SyncFolder(const std::string& folder)
{
    if (const int error = TWriteFault::At(Step::SyncFolder))
        return error;
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const int error = ::fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
    ::close(fd);
    return error;
}

bool Sync(int fd)
{
    if (const int error = TWriteFault::At(Step::Sync)) {
        errno = error;
        return false;
    }
    return ::fsync(fd) == 0;
}

}  // namespace

void WriteFileReplacing(const std::string& path, std::span<const std::uint8_t> bytes)
{
    if (path.empty() || path.back() == '/')
        throw EFCreateError(Message(path, Reason(EISDIR)));
    const Target target = Resolve(path);
    const std::size_t slash = target.file.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : target.file.substr(0, slash);

    // Beside the file replaced, so the rename stays within one file system; short, so a long
    // name fits.
    HiddenFile hidden;
    std::string temporary = folder + "/.pixel-paths-XXXXXX";
    int fd = -1;
    if (const int error = TWriteFault::At(Step::Create))
        errno = error;
    else
        fd = hidden.Create(temporary);
    if (fd < 0)
        throw EFCreateError(Message(path, hidden.Removed() ? "儲存時收到結束程式的訊號，已經中止" : Reason(errno)));

    auto fail = [&](int error) {
        if (fd >= 0)
            ::close(fd);
        ::unlink(temporary.c_str());
        hidden.Forget();
        throw EWriteError(Message(path, hidden.Removed() ? "儲存時收到結束程式的訊號，已經中止" : Reason(error)));
    };
    if (!TakeOver(fd, target) || !WriteAll(fd, bytes) || !Sync(fd))
        fail(errno);
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0)
        fail(errno);
    if (const int error = TWriteFault::At(Step::Rename))
        fail(error);
    if (::rename(temporary.c_str(), target.file.c_str()) != 0)
        fail(errno);
    hidden.Forget();
    if (const int error = SyncFolder(folder))
        throw EWriteError("「" + path + "」已經寫入，但它的資料夾沒能寫到磁碟上，停電可能讓這次儲存失效：" +
                          Reason(error));
}
