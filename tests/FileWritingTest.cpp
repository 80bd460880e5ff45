#include "Exceptions.h"
#include "Expect.h"
#include "FileWriting.h"
#include "ScratchFolder.h"
#include "seams/TWriteFault.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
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

    static std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    ScratchFolder folder_{"pixel-paths-writing"};
};

std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

TEST_F(FileWriting, WritesANewFileAndReplacesAnOldOneWholeLeavingNothingElse)
{
    const std::string path = Path("picture.bmp");
    WriteFileReplacing(path, Bytes("first, longer contents"));
    EXPECT_EQ(Read(path), "first, longer contents");
    WriteFileReplacing(path, Bytes("second"));
    EXPECT_EQ(Read(path), "second");
    EXPECT_EQ(Names(), std::vector<std::string>{"picture.bmp"});

    // The permissions a new file gets under the umask.
    const mode_t mask = ::umask(027);
    WriteFileReplacing(Path("masked"), Bytes("x"));
    ::umask(mask);
    struct stat info {};
    ASSERT_EQ(::stat(Path("masked").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST_F(FileWriting, ANameThatCannotBeMadeIsRefusedWithTheReason)
{
    ASSERT_EQ(::mkdir(Path("a folder").c_str(), 0755), 0);
    WriteFileReplacing(Path("plain file"), Bytes("x"));
    struct Case {
        std::string path;
        const char* reason;
    };
    const Case cases[] = {
        {Path("no such folder/picture.bmp"), "：資料夾不存在"},
        {Path("plain file/picture.bmp"), "：路徑中有一段不是資料夾"},
        {Path("a folder"), "：已有同名的資料夾"},
        {Path("a folder/"), "：已有同名的資料夾"},
        {Path(std::string(300, 'x') + ".bmp"), "：檔名或路徑太長"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const auto error = ExpectThrowSaying<Exception>([&] { WriteFileReplacing(c.path, Bytes("x")); }, c.reason);
        if (error) {
            EXPECT_EQ(std::string(error->what()), "無法儲存「" + c.path + "」" + c.reason);
        }
    }
    EXPECT_EQ(Names(), (std::vector<std::string>{"a folder", "plain file"}));
    EXPECT_TRUE(fs::is_empty(Path("a folder")));
}

TEST_F(FileWriting, AFolderWithoutWritePermissionIsRefused)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into any folder; the refusal is tested through the seam below";
    fs::permissions(folder_.Path(), fs::perms::owner_read | fs::perms::owner_exec);
    ExpectThrowSaying<EFCreateError>([&] { WriteFileReplacing(Path("picture.bmp"), Bytes("x")); },
                                     "沒有寫入這個資料夾的權限");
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
    const Case cases[] = {
        {TWriteFault::Step::Create, EACCES, "沒有寫入這個資料夾的權限", true},
        {TWriteFault::Step::Create, EROFS, "這是唯讀的檔案系統", true},
        {TWriteFault::Step::Write, ENOSPC, "磁碟空間不足", false},
        {TWriteFault::Step::Write, EDQUOT, "超出磁碟配額", false},
        {TWriteFault::Step::Rename, EIO, "磁碟讀寫錯誤", false},
        {TWriteFault::Step::Write, EBADF, "Bad file descriptor（錯誤碼 9）", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        const TWriteFault fault(c.step, c.error);
        const std::vector<std::uint8_t> large(1 << 20, 0xAB);  // half of it reaches the disk at Write
        // A file that cannot be made is refused as one that cannot be created; a failure after
        // that as a failed write.
        const std::string message = "無法儲存「" + path + "」：" + c.reason;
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

}  // namespace
