/*
 * Exercises WriteFileReplacing against a real folder: what ends up under the name, which
 * permissions, owner and links survive, and which exception and message a refusal or failure
 * gives. A case typically puts a file in place, saves over it, then reads back its contents and
 * mode and the folder's list of names, so that a leftover hidden file shows up as an extra name.
 * Failures in the middle of a save are provoked by a TWriteFault that lives in the same scope as
 * the save. Cases that depend on not being root, or on dying by a signal, run the save in a forked
 * child and report back through a pipe. Umask, signal handling and file modes are changed for
 * real, so the tests put back what later steps need.
 */
#include "FileWriting.h"

#include "Exceptions.h"
#include "Expect.h"
#include "ScratchFolder.h"
#include "seams/TWriteFault.h"

#include <gtest/gtest.h>

#include <grp.h>
#include <signal.h>  // NOLINT(modernize-deprecated-headers): POSIX declares kill and sigaction here
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A fresh folder of its own for each test, removed after it.
class FileWriting : public testing::Test {
protected:
    std::string Path(const std::string& name) const { return (folder_ / name).string(); }
    std::vector<std::string> Names() const { return folder_.Names(); }

    // A file that cannot be opened reads as "", so a comparison with expected contents fails
    // instead of throwing.
    static std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    ScratchFolder folder_{"pixel-paths-writing"};
};

std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// Uses lstat, so a symbolic link is described itself and not what it names. On failure the
// expectation is reported and a zeroed struct comes back, letting the test run on.
struct stat Stat(const std::string& path)
{
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path << ": " << std::strerror(errno);
    return info;
}

// Runs `save` in a child process as the unprivileged user "nobody" when the tests run as root,
// else as the user the tests run as; its message, or "" when it threw nothing.
std::string SaveAsNormalUser(const std::function<void()>& save)
{
    int pipe[2];
    // This text comes back as if it were the save's message, so the caller's comparison fails.
    if (::pipe(pipe) != 0)
        return "no pipe";
    // The child shares the file system but not memory: files it writes are seen by the parent,
    // while its message has to travel through the pipe. It leaves with _exit so that it neither
    // goes on with the remaining tests nor flushes output buffers copied from the parent.
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe[0]);
        std::string said;
        // The order matters: supplementary groups and the group id must go while the process is
        // still root, because after setuid it may no longer change them. The chain stops at the
        // first call that fails, and then the save is not run at all.
        if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
            said = "could not become nobody";
        else {
            try {
                save();
            } catch (const std::exception& error) {
                said = error.what();
            }
        }
        (void)!::write(pipe[1], said.data(), said.size());
        ::_exit(0);
    }
    ::close(pipe[1]);
    // The parent has closed its own write end by now; otherwise read would never see the end of
    // the pipe. Reading comes before waitpid so that a child with a long message cannot block on a
    // full pipe while the parent waits for it.
    std::string said;
    char buffer[512];
    for (ssize_t n; (n = ::read(pipe[0], buffer, sizeof buffer)) > 0;)
        said.append(buffer, static_cast<std::size_t>(n));
    ::close(pipe[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child that crashed would also leave an empty message, which looks like success; the exit
    // status tells the two apart.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    return said;
}

TEST_F(FileWriting, WritesANewFileAndReplacesAnOldOneWholeLeavingNothingElse)
{
    const std::string path = Path("picture.bmp");
    WriteFileReplacing(path, Bytes("first, longer contents"));
    EXPECT_EQ(Read(path), "first, longer contents");
    // Shorter than the first contents, so any tail left over from the old file would show.
    WriteFileReplacing(path, Bytes("second"));
    EXPECT_EQ(Read(path), "second");
    EXPECT_EQ(Names(), std::vector<std::string>{"picture.bmp"});
}

TEST_F(FileWriting, ANewFileGetsThePermissionsTheUmaskLeaves)
{
    // Pairs of umask and expected mode, which is 0666 with the umask's bits taken away: 0666 &
    // ~027 is 0640. With 0277 the result is 0400, a file its own owner may not write, yet the save
    // that makes it must still succeed.
    const std::pair<mode_t, mode_t> cases[] = {{022, 0644}, {027, 0640}, {077, 0600}, {0, 0666}, {0277, 0400}};
    for (const auto& [umask, mode] : cases) {
        // A name for each umask keeps every save a creation; a reused name would test replacement,
        // which keeps the old mode. The number is in decimal, so 022 gives "new 18".
        const std::string path = Path("new " + std::to_string(umask));
        // The umask belongs to the whole process, so it is put back straight after the save.
        const mode_t before = ::umask(umask);
        WriteFileReplacing(path, Bytes("x"));
        ::umask(before);
        EXPECT_EQ(Stat(path).st_mode & 07777, mode) << "umask " << std::oct << umask;
    }
}

TEST_F(FileWriting, AReplacedFileKeepsItsPermissionsOwnerAndGroup)
{
    const std::string path = Path("picture.bmp");
    WriteFileReplacing(path, Bytes("old"));
    // Contents are not read back in this loop: 0200 lets the owner write but not read, so a normal
    // user could not open the file.
    for (const mode_t mode : {0600, 0640, 0604, 0755, 0620, 0200}) {
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
        WriteFileReplacing(path, Bytes("new"));
        EXPECT_EQ(Stat(path).st_mode & 07777, mode) << std::oct << mode;
    }
    if (::geteuid() != 0)
        return;  // only root may give a file to another user; the other case is below
    ASSERT_EQ(::chown(path.c_str(), 1234, 5678), 0);
    ASSERT_EQ(::chmod(path.c_str(), 06640), 0);  // set after chown, which clears them
    WriteFileReplacing(path, Bytes("root's"));
    const struct stat info = Stat(path);
    EXPECT_EQ(info.st_uid, 1234u);
    EXPECT_EQ(info.st_gid, 5678u);
    // The mask 07777 takes in the set-user-ID and set-group-ID bits, so losing them in the
    // replacement would fail here.
    EXPECT_EQ(info.st_mode & 07777, 06640u);
    EXPECT_EQ(Read(path), "root's");
}

TEST_F(FileWriting, AFileTheUserMayNotWriteIsRefusedAndLeftAsItWas)
{
    const std::string path = Path("picture.bmp");
    WriteFileReplacing(path, Bytes("kept"));
    const std::string refused = "無法儲存「" + path + "」：沒有寫入這個檔案的權限";
    // As the user the tests run as (root too: a file no one may write is read-only to root).
    for (const mode_t mode : {0444, 0400, 0000, 0555}) {
        // None of these modes has a write bit for anyone, including 0555, which grants only read
        // and execute.
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
        ExpectThrowSaying<EFCreateError>([&] { WriteFileReplacing(path, Bytes("new")); }, refused);
        EXPECT_EQ(Stat(path).st_mode & 07777, mode);
        ASSERT_EQ(::chmod(path.c_str(), 0600), 0);  // so that a user, not only root, reads it
        EXPECT_EQ(Read(path), "kept");
    }
    EXPECT_EQ(Names(), std::vector<std::string>{"picture.bmp"});

    // As a normal user, in a folder that user may write: a file of another user's is decided
    // by the bits for others; one it may write is saved, and stays its owner's only where the
    // process may keep that owner.
    fs::permissions(folder_.Path(), fs::perms::all);
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    const bool root = ::geteuid() == 0;
    // Run by root, the child is "nobody" and the file belongs to root, so 0644 gives it no write
    // permission. Run by a normal user, the child owns the file and the save goes through.
    EXPECT_EQ(SaveAsNormalUser([&] { WriteFileReplacing(path, Bytes("new")); }), root ? refused : "");
    EXPECT_EQ(Read(path), root ? "kept" : "new");
    ASSERT_EQ(::chmod(path.c_str(), 0666), 0);
    EXPECT_EQ(SaveAsNormalUser([&] { WriteFileReplacing(path, Bytes("everyone's")); }), "");
    EXPECT_EQ(Read(path), "everyone's");
    EXPECT_EQ(Stat(path).st_mode & 07777, 0666u);
    EXPECT_EQ(Names(), std::vector<std::string>{"picture.bmp"});
}

TEST_F(FileWriting, ASymbolicLinkIsWrittenThroughAndStaysALink)
{
    ASSERT_EQ(::mkdir(Path("elsewhere").c_str(), 0755), 0);
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> links;  // link, what it names
        std::string real;
    };
    // Links are listed starting from any folder link, and the save is always given link.bmp. A
    // relative target is resolved from the folder holding the link, so "folder/real.bmp" passes
    // through the link "folder" and ends at elsewhere/real.bmp.
    const Case cases[] = {
        {"beside it", {{"link.bmp", "real.bmp"}}, "real.bmp"},
        {"in another folder", {{"link.bmp", "elsewhere/real.bmp"}}, "elsewhere/real.bmp"},
        {"by its full path", {{"link.bmp", Path("elsewhere/real.bmp")}}, "elsewhere/real.bmp"},
        {"through a chain", {{"link.bmp", "middle.bmp"}, {"middle.bmp", "elsewhere/real.bmp"}}, "elsewhere/real.bmp"},
        {"through a linked folder", {{"folder", "elsewhere"}, {"link.bmp", "folder/real.bmp"}}, "elsewhere/real.bmp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFileReplacing(Path(c.real), Bytes("old"));
        ASSERT_EQ(::chmod(Path(c.real).c_str(), 0640), 0);
        for (const auto& [link, target] : c.links)
            ASSERT_EQ(::symlink(target.c_str(), Path(link).c_str()), 0);
        // Taken once the links exist, so the later comparison shows only what the save itself
        // added or removed.
        const auto before = Names();

        WriteFileReplacing(Path("link.bmp"), Bytes("new"));
        EXPECT_EQ(Read(Path(c.real)), "new");
        EXPECT_EQ(Stat(Path(c.real)).st_mode & 07777, 0640u);
        for (const auto& [link, target] : c.links) {
            EXPECT_TRUE(fs::is_symlink(Path(link))) << link;
            EXPECT_EQ(fs::read_symlink(Path(link)).string(), target);
        }
        EXPECT_EQ(Names(), before);
        EXPECT_EQ(folder_.Names(), before);
        // A directory iterator equal to the default one means the folder is empty. That is
        // expected only for "beside it", whose real file is not in elsewhere.
        EXPECT_EQ(fs::directory_iterator(Path("elsewhere")) == fs::directory_iterator(),
                  c.real.find("elsewhere") == std::string::npos);

        // The next case makes link.bmp again, and symlink fails on a name that exists.
        for (const auto& [link, target] : c.links)
            fs::remove(Path(link));
        fs::remove(Path(c.real));
    }
}

// Replacing by rename changes what one name refers to and leaves the old file's data alone. The
// other name therefore keeps "old", and its link count falls from 2 to 1.
TEST_F(FileWriting, AHardLinkIsSplitTheOtherNameKeepingTheOldContents)
{
    WriteFileReplacing(Path("picture.bmp"), Bytes("old"));
    ASSERT_EQ(::link(Path("picture.bmp").c_str(), Path("other name.bmp").c_str()), 0);
    WriteFileReplacing(Path("picture.bmp"), Bytes("new"));
    EXPECT_EQ(Read(Path("picture.bmp")), "new");
    EXPECT_EQ(Read(Path("other name.bmp")), "old");
    EXPECT_EQ(Stat(Path("other name.bmp")).st_nlink, 1u);
}

TEST_F(FileWriting, ANameThatCannotBeMadeOrReplacedIsRefusedWithTheReason)
{
    ASSERT_EQ(::mkdir(Path("a folder").c_str(), 0755), 0);
    WriteFileReplacing(Path("plain file"), Bytes("x"));
    WriteFileReplacing(Path("read-only"), Bytes("x"));
    ASSERT_EQ(::chmod(Path("read-only").c_str(), 0444), 0);
    ASSERT_EQ(::symlink("missing.bmp", Path("dangling").c_str()), 0);
    ASSERT_EQ(::symlink("no such folder/missing.bmp", Path("dangling far").c_str()), 0);
    ASSERT_EQ(::symlink("loop b", Path("loop a").c_str()), 0);
    ASSERT_EQ(::symlink("loop a", Path("loop b").c_str()), 0);
    ASSERT_EQ(::symlink("read-only", Path("to read-only").c_str()), 0);
    ASSERT_EQ(::symlink("a folder", Path("to a folder").c_str()), 0);
    // A plain open of a pipe for writing waits for a reader, so a save that tried it would hang
    // here.
    ASSERT_EQ(::mkfifo(Path("pipe").c_str(), 0644), 0);
    struct Case {
        std::string path;
        const char* reason;
    };
    // The error codes in these messages are Linux errno values. The long name has 304 bytes, above
    // the 255 that common Linux file systems allow for one name.
    const Case cases[] = {
        {Path("no such folder/picture.bmp"), "：資料夾不存在"},
        {Path("plain file/picture.bmp"), "：路徑中有一段不是資料夾"},
        {Path("a folder"), "：已有同名的資料夾"},
        {Path("a folder/"), "：已有同名的資料夾"},
        {Path(std::string(300, 'x') + ".bmp"), "：檔名或路徑太長（錯誤碼 36）"},
        {Path("dangling"), "：這個符號連結指向的檔案不存在"},
        {Path("dangling far"), "：這個符號連結指向的檔案不存在"},
        {Path("loop a"), "：符號連結太多層（錯誤碼 40）"},
        {Path("to read-only"), "：沒有寫入這個檔案的權限"},
        {Path("to a folder"), "：已有同名的資料夾"},
        {Path("pipe"), "：這不是一般的檔案"},
    };
    const auto before = Names();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const auto error = ExpectThrowSaying<EFCreateError>([&] { WriteFileReplacing(c.path, Bytes("y")); }, c.reason);
        if (error) {
            // The whole message is compared, which also checks that it names the path the caller
            // gave and not the target of a link.
            EXPECT_EQ(std::string(error->what()), "無法儲存「" + c.path + "」" + c.reason);
        }
    }
    // Nothing may have been made on the way to a refusal, such as missing.bmp through the dangling
    // link.
    EXPECT_EQ(Names(), before);
    EXPECT_TRUE(fs::is_empty(Path("a folder")));
    EXPECT_EQ(Read(Path("read-only")), "x");
    EXPECT_TRUE(fs::is_symlink(Path("dangling")));
}

TEST_F(FileWriting, AFolderWithoutWritePermissionIsRefused)
{
    // The outer folder is opened to everyone so that the child can reach "locked", whose own mode
    // is then what refuses the save.
    fs::permissions(folder_.Path(), fs::perms::all);
    ASSERT_EQ(::mkdir(Path("locked").c_str(), 0555), 0);
    const std::string path = Path("locked/picture.bmp");
    // Goes through the child because root may create files in a 0555 folder.
    EXPECT_EQ(SaveAsNormalUser([&] { WriteFileReplacing(path, Bytes("x")); }),
              "無法儲存「" + path + "」：沒有寫入這個資料夾的權限");
    EXPECT_TRUE(fs::is_empty(Path("locked")));
}

TEST_F(FileWriting, AFailureAtAnyStepLeavesTheOldFileAsItWasAndNoPartOfTheNewOne)
{
    const std::string path = Path("picture.bmp");
    WriteFileReplacing(path, Bytes("the picture saved before"));
    struct Case {
        TWriteFault::Step step;
        int error;
        const char* reason;
        bool creating;
    };
    // Each row makes one step fail with the given errno; `creating` selects the exception type
    // expected. The last row's reason is the system's English text for the error, followed by its
    // number.
    const Case cases[] = {
        {TWriteFault::Step::Create, EACCES, "沒有寫入這個資料夾的權限", true},
        {TWriteFault::Step::Create, EROFS, "這是唯讀的檔案系統（錯誤碼 30）", true},
        {TWriteFault::Step::Write, ENOSPC, "磁碟空間不足（錯誤碼 28）", false},
        {TWriteFault::Step::Write, EDQUOT, "超出磁碟配額（錯誤碼 122）", false},
        {TWriteFault::Step::Sync, EIO, "磁碟讀寫錯誤（錯誤碼 5）", false},
        {TWriteFault::Step::Rename, EXDEV, "不能跨越不同的檔案系統（錯誤碼 18）", false},
        {TWriteFault::Step::Write, EBADF, "Bad file descriptor（錯誤碼 9）", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        // Declared inside the loop, so one row's fault is gone before the next row sets its own.
        const TWriteFault fault(c.step, c.error);
        const std::vector<std::uint8_t> large(1 << 20, 0xAB);  // half of it reaches the disk at Write
        // A file that cannot be made is refused as one that cannot be created; a failure after
        // that as a failed write.
        const std::string message = "無法儲存「" + path + "」：" + c.reason;
        // The expected exception type is a template argument, fixed at compile time, hence two
        // branches for one check.
        if (c.creating) {
            const auto error = ExpectThrowSaying<EFCreateError>([&] { WriteFileReplacing(path, large); }, c.reason);
            if (error) {
                EXPECT_EQ(std::string(error->what()), message);
            }
        } else {
            const auto error = ExpectThrowSaying<EWriteError>([&] { WriteFileReplacing(path, large); }, c.reason);
            if (error) {
                EXPECT_EQ(std::string(error->what()), message);
            }
        }
        EXPECT_EQ(Read(path), "the picture saved before");
        EXPECT_EQ(Names(), std::vector<std::string>{"picture.bmp"});
    }
}

TEST_F(FileWriting, AFolderThatCannotBeFlushedAfterTheRenameIsReportedWithTheNewFileInPlace)
{
    const std::string path = Path("picture.bmp");
    WriteFileReplacing(path, Bytes("old"));
    // This step comes after the rename, when the old file has already been replaced. So the error
    // is an EWriteError with a wording of its own, and the new contents are expected to stay.
    const TWriteFault fault(TWriteFault::Step::SyncFolder, EIO);
    const auto error = ExpectThrowSaying<EWriteError>([&] { WriteFileReplacing(path, Bytes("new")); }, "");
    if (error) {
        EXPECT_EQ(std::string(error->what()),
                  "「" + path +
                      "」已經寫入，但它的資料夾沒能寫到磁碟上，停電可能讓這次儲存失效：磁碟讀寫錯誤（錯誤碼 5）");
    }
    EXPECT_EQ(Read(path), "new");
    EXPECT_EQ(Names(), std::vector<std::string>{"picture.bmp"});
}

// A save in a child process, stopped while its hidden file is flushed, then sent a signal.
TEST_F(FileWriting, ASignalDuringASaveEndsTheProgramLeavingNoHiddenFile)
{
    const std::string path = Path("picture.bmp");
    WriteFileReplacing(path, Bytes("old"));
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        // Carries one byte from the child to say that the save has reached its flush, so the
        // signal is not sent too early.
        int pipe[2];
        ASSERT_EQ(::pipe(pipe), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The signals as a program starts with them, whatever the test runner ignores.
            for (const int s : {SIGTERM, SIGINT, SIGHUP})
                ::signal(s, SIG_DFL);
            const TWriteFault slow(TWriteFault::Step::Sync, [&] {
                (void)!::write(pipe[1], "!", 1);
                ::sleep(30);  // the signal comes first; if it never does, the save ends and says so
            });
            // A save that returns or throws leads to a normal exit, which the parent's check for
            // death by signal reports as a failure.
            try {
                WriteFileReplacing(path, std::vector<std::uint8_t>(1 << 20, 0xAB));
            } catch (...) {
            }
            ::_exit(0);
        }
        ::close(pipe[1]);
        char mark = 0;
        // Blocks until the child is at the flush. With the parent's write end closed, a child that
        // died earlier gives 0 bytes here instead of a hang.
        ASSERT_EQ(::read(pipe[0], &mark, 1), 1);
        ::close(pipe[0]);
        EXPECT_EQ(Names().size(), 2u) << "the hidden file is there while the save is stopped";
        ASSERT_EQ(::kill(child, signal), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // The child must die of the signal itself, not exit with some code, so that whoever
        // started the program can see why it ended.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "status " << status;
        EXPECT_EQ(Names(), std::vector<std::string>{"picture.bmp"});
        EXPECT_EQ(Read(path), "old");
    }
}

TEST_F(FileWriting, ASaveLeavesTheProgramsOwnSignalHandlingAsItWas)
{
    // Static because the handler is a lambda without captures, as conversion to a plain function
    // pointer requires; volatile sig_atomic_t is a type a handler may write.
    static volatile sig_atomic_t caught = 0;
    struct sigaction own {
    }, ignore{}, before[3]{}, after{};
    own.sa_handler = [](int) { caught = 1; };
    sigemptyset(&own.sa_mask);
    ignore.sa_handler = SIG_IGN;
    // One signal for each kind of handling: TERM has a handler of its own, INT is ignored, and HUP
    // is only read and left as found.
    const int signals[] = {SIGTERM, SIGINT, SIGHUP};
    ::sigaction(SIGTERM, &own, &before[0]);
    ::sigaction(SIGINT, &ignore, &before[1]);
    ::sigaction(SIGHUP, nullptr, &before[2]);

    const std::string path = Path("picture.bmp");
    WriteFileReplacing(path, Bytes("old"));
    ::sigaction(SIGTERM, nullptr, &after);
    EXPECT_EQ(after.sa_handler, own.sa_handler);
    ::sigaction(SIGINT, nullptr, &after);
    EXPECT_EQ(after.sa_handler, SIG_IGN);
    ::sigaction(SIGHUP, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before[2].sa_handler);

    // A TERM during a save goes to the program's own handler; the program goes on, the save
    // stops with the hidden file removed, the old file as it was.
    {
        // raise delivers the signal to the calling thread before it returns, so the save meets it
        // exactly at the flush.
        const TWriteFault interrupted(TWriteFault::Step::Sync, [] { ::raise(SIGTERM); });
        ExpectThrowSaying<EWriteError>([&] { WriteFileReplacing(path, Bytes("new")); },
                                       "無法儲存「" + path + "」：儲存時收到結束程式的訊號，已經中止");
    }
    EXPECT_EQ(caught, 1);
    EXPECT_EQ(Read(path), "old");
    EXPECT_EQ(Names(), std::vector<std::string>{"picture.bmp"});
    ::sigaction(SIGTERM, nullptr, &after);
    EXPECT_EQ(after.sa_handler, own.sa_handler);
    // An ignored signal stays ignored during a save.
    {
        const TWriteFault ignored(TWriteFault::Step::Sync, [] { ::raise(SIGINT); });
        WriteFileReplacing(path, Bytes("new"));
    }
    EXPECT_EQ(Read(path), "new");
    // Signal handling is shared by the whole process; without this, later tests would run with
    // this test's handler and with INT ignored.
    for (int i = 0; i < 3; ++i)
        ::sigaction(signals[i], &before[i], nullptr);
}

}  // namespace
