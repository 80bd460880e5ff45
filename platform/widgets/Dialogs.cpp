#include "Dialogs.h"

#include "AccessibleFactory.h"
#include "seams/TMessageRecorder.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <vector>

namespace {

std::function<void(const std::function<void()>&)>& WaitHook()
{
    static std::function<void(const std::function<void()>&)> hook;
    return hook;
}

// One line of text, no icon, one "OK" button, centred on the screen. Ctrl+C copies the whole
// text, or just what the mouse selected; the key reaches the box from whichever of its widgets
// has the focus.
class MessageBox : public QDialog {
public:
    MessageBox(QWidget* parent, const QString& title, const QString& text)
        : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
          label_(new QLabel(text)), text_(text)
    {
        // The box is an alert, as a message box is to a screen reader: it announces an alert's
        // text in full as it opens, where of a plain dialog it reads only text that looks like a
        // sentence of several words ("(0,0)的8bitCOLOR=245 " is one).
        InstallAccessibleFactory(AccessibleWithRole<MessageBox, QAccessible::AlertMessage>);
        setWindowTitle(title);
        setWindowModality(Qt::ApplicationModal);
        setObjectName("MessageBox");

        label_->setTextFormat(Qt::PlainText);
        label_->setWordWrap(false);
        label_->setTextInteractionFlags(Qt::TextSelectableByMouse);
        label_->setAlignment(Qt::AlignCenter);
        // Wide enough for the caption too, which the window manager would otherwise cut short.
        label_->setMinimumWidth(label_->fontMetrics().horizontalAdvance(title) + 120);
        auto* ok = new QPushButton("OK");
        ok->setDefault(true);  // Enter closes the box; Escape does too, as in any dialog
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);

        auto* buttons = new QHBoxLayout;
        buttons->addStretch();
        buttons->addWidget(ok);
        buttons->addStretch();
        auto* layout = new QVBoxLayout(this);
        layout->setSizeConstraint(QLayout::SetFixedSize);
        layout->setContentsMargins(16, 16, 16, 12);
        layout->setSpacing(16);
        layout->addWidget(label_);
        layout->addLayout(buttons);

        adjustSize();
        CentreOnScreen();
        ok->setFocus();
    }

protected:
    bool event(QEvent* event) override
    {
        const bool handled = QDialog::event(event);
        // The window manager has framed the box: centre it again, by its own frame this time.
        if (event->type() == QEvent::Move && !centredByOwnFrame_ && !FrameMargins(*this).isNull()) {
            centredByOwnFrame_ = true;
            CentreOnScreen();
        }
        return handled;
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->matches(QKeySequence::Copy))
            QGuiApplication::clipboard()->setText(label_->hasSelectedText() ? label_->selectedText() : text_);
        else
            QDialog::keyPressEvent(event);
    }

private:
    // How far the window manager's frame reaches beyond the client area on each side; none
    // before the window is framed.
    static QMargins FrameMargins(const QWidget& window)
    {
        const QRect frame = window.frameGeometry();
        const QRect client = window.geometry();
        return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                frame.bottom() - client.bottom()};
    }

    // Puts the middle of the box's frame, caption bar and all, at the middle of the screen's
    // available area. Until the box is framed, the frame of the window it opens over stands in
    // for its own: the same window manager drew that one.
    void CentreOnScreen()
    {
        const QWidget* over = parentWidget() ? parentWidget()->window() : QApplication::activeWindow();
        QMargins margins = FrameMargins(*this);
        if (margins.isNull() && over)
            margins = FrameMargins(*over);
        QRect frame = geometry().marginsAdded(margins);
        if (const QScreen* screen = over ? over->screen() : QGuiApplication::primaryScreen())
            frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());  // a window's position is its frame's
    }

    QLabel* label_;
    QString text_;
    bool centredByOwnFrame_ = false;
};

}  // namespace

void ShowMessage(const std::string& text)
{
    if (TMessageRecorder* recorder = TMessageRecorder::Active()) {
        recorder->Record(text);
        return;
    }
    // The box is its window's child like any other: if that window goes while the box is open,
    // the box goes with it and exec() returns. Otherwise it goes here.
    // The caption is the application's name, the executable's file name unless it was set.
    QPointer<MessageBox> box = new MessageBox(QApplication::activeWindow(), QGuiApplication::applicationDisplayName(),
                                              QString::fromStdString(text));
    const auto wait = [&box] {
        // The pointer over the box is the plain one even while the program is busy around it.
        std::vector<QCursor> busy;
        while (const QCursor* cursor = QApplication::overrideCursor()) {
            busy.push_back(*cursor);
            QApplication::restoreOverrideCursor();
        }
        box->exec();
        // Back in the reverse order they were taken off.
        // NOLINTNEXTLINE(modernize-loop-convert): std::views::reverse fails under clang 14 with GCC 12's <ranges>.
        for (auto cursor = busy.rbegin(); cursor != busy.rend(); ++cursor)
            QApplication::setOverrideCursor(*cursor);
    };
    if (WaitHook())
        WaitHook()(wait);
    else
        wait();
    delete box;
}

void SetMessageWaitHook(std::function<void(const std::function<void()>& wait)> hook) { WaitHook() = std::move(hook); }
