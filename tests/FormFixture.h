// A fresh main window from the stored description for each test, with the program's additions,
// shown offscreen and exposed, with the message box recorded instead of opened.
#pragma once

#include "Additions.h"
#include "GuiHelpers.h"
#include "SaveDialog.h"
#include "TApplication.h"
#include "Unit1.h"
#include "seams/TMessageRecorder.h"

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

class FormTest : public testing::Test {
protected:
    void SetUp() override { OpenWindow(); }

    void TearDown() override { CloseWindow(); }

    // Closes the window there is and opens a fresh one, as a start of the program does; the
    // messages recorded so far are forgotten.
    void OpenWindow()
    {
        CloseWindow();
        form_ = std::make_unique<TForm1>(Application);
        Form1 = form_.get();
        AttachAdditions(*Form1);
        Form1->Show();
        // A window that has not been exposed yet paints nothing, even when asked to at once.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form1->Handle()));
        messages_.Clear();
    }

    // The window alone, without what a derived fixture's TearDown also undoes at the test's end.
    void CloseWindow()
    {
        Form1 = nullptr;
        form_.reset();
    }

    TBitmap& Picture() { return *Form1->Image1->Picture()->Bitmap(); }
    const std::vector<std::string>& Messages() const { return messages_.Messages(); }

    TMessageRecorder messages_;
    std::unique_ptr<TForm1> form_;
};

// The window made the active one, as the dialogs and menus opened over it need; the dialogs'
// answers a test set and no dialog came for are dropped after it.
class ActiveFormTest : public FormTest {
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        QApplication::setActiveWindow(Form1->Handle());
    }
    void TearDown() override
    {
        ForgetModalAnswers();
        FormTest::TearDown();
    }
};
