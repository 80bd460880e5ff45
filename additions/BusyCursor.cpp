/*
 * Pushes a wait cursor on Qt's override stack on construction and pops it on destruction, so that
 * nested uses balance and a handler that throws still restores the cursor.
 */
#include "BusyCursor.h"

#include "TButton.h"

#include <QApplication>
#include <QCursor>

TBusyCursor::TBusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }

TBusyCursor::~TBusyCursor() { QApplication::restoreOverrideCursor(); }

TBusyClicks::TBusyClicks(TButton& button) : button_(button), inner_(button.AroundClick)
{
    button.AroundClick = [this](TButton& clicked, const std::function<void()>& run) {
        const TBusyCursor busy;
        if (inner_)
            inner_(clicked, run);
        else
            run();
    };
}

TBusyClicks::~TBusyClicks() { button_.AroundClick = inner_; }
