// What the program says on standard error about the window system while it runs.
#include "WindowSystem.h"

#include "TApplication.h"

#include <QFont>
#include <QPushButton>
#include <QWidget>
#include <QtGlobal>
#include <gtest/gtest.h>

namespace {

// The program's own lines begin with its name.
std::string NoFontLine()
{
    return Application->Title() + ": no installed font has the Han characters of the window's texts, "
                                  "which show as boxes; install the Debian package fonts-noto-cjk\n";
}

// A window captioned 測試 with a button 走: both Han, in the font given.
struct HanWindow {
    explicit HanWindow(const QFont& font)
    {
        window.setWindowTitle(QString::fromUtf8("測試"));
        window.setFont(font);
        (new QPushButton(QString::fromUtf8("走 go"), &window))->setFont(font);
    }
    QWidget window;
};

TEST(MissingFonts, TheFontPackageIsNamedOnceWhenNoFontHasTheHanCharacters)
{
    // A Latin font without falling back to others: as if no CJK font were installed.
    QFont latinOnly("DejaVu Sans");
    latinOnly.setStyleStrategy(QFont::NoFontMerging);
    const HanWindow boxes(latinOnly);
    testing::internal::CaptureStderr();
    TWindowSystem::NameMissingFonts(boxes.window);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), NoFontLine());

    // The same window with the fonts that fall back to the installed CJK font says nothing.
    const HanWindow shown{QFont()};
    testing::internal::CaptureStderr();
    TWindowSystem::NameMissingFonts(shown.window);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// Each of Qt's threads that meets a broken Wayland connection says so before Qt ends the process.
TEST(QtWarnings, AWarningRepeatedAtOnceIsSaidOnceAndADifferentOneStill)
{
    testing::internal::CaptureStderr();
    qWarning("window system test: the same warning");
    qWarning("window system test: the same warning");
    qWarning("window system test: another warning");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "window system test: the same warning\nwindow system test: another warning\n");
}

}  // namespace
