// A fresh main window from the stored description for each test, shown offscreen, with the
// message box recorded instead of opened.
#pragma once

#include "platform/Dialogs.h"
#include "platform/TApplication.h"
#include "ui/Unit1.h"

#include <gtest/gtest.h>

#include <memory>

class FormTest : public testing::Test {
protected:
    void SetUp() override
    {
        form_ = std::make_unique<TForm1>(Application);
        Form1 = form_.get();
        Form1->Show();
    }

    void TearDown() override
    {
        Form1 = nullptr;
        form_.reset();
    }

    TBitmap& Picture() { return *Form1->Image1->Picture()->Bitmap(); }
    const std::vector<std::string>& Messages() const { return messages_.Messages(); }

    TMessageRecorder messages_;
    std::unique_ptr<TForm1> form_;
};
