/*
 * Shows a text either in a modal Qt box or, while a recorder lives, by appending it to that
 * recorder's list. ShowMessage chooses by the file-wide recorder pointer, through which recorders
 * nest: each remembers the one before it, and the newest gets the messages. The box is built on
 * ShowMessage's own stack, sized, centred and then run in exec, which returns only when the box is
 * closed.
 */
#include "Dialogs.h"

#include "TApplication.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace {

TMessageRecorder* recorder = nullptr;

// Ctrl+C copies the whole text, or just what the mouse selected; the key reaches the box from
// whichever of its widgets has the focus.
class MessageBox : public QDialog {
public:
    // Hands the new label back through the reference so that ShowMessage can set it up. The label
    // has no parent until the layout takes it in; from then on the box deletes it.
    MessageBox(QWidget* parent, QLabel*& label, const QString& text)
        : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
          label_(label = new QLabel(text)), text_(text)
    {
    }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->matches(QKeySequence::Copy))
            QGuiApplication::clipboard()->setText(label_->hasSelectedText() ? label_->selectedText() : text_);
        else
            QDialog::keyPressEvent(event);
    }

private:
    QLabel* label_;
    QString text_;
};

}  // namespace

TMessageRecorder::TMessageRecorder() : previous_(recorder)
{
    recorder = this;
}

// Recorders must end in the reverse order of their creation: this puts back whichever was current
// when this one began, null for the outermost.
TMessageRecorder::~TMessageRecorder()
{
    recorder = previous_;
}

void ShowMessage(const std::string& text)
{
    if (recorder) {
        recorder->messages_.push_back(text);
        return;
    }
    const QString message = QString::fromStdString(text);
    QLabel* label = nullptr;
    MessageBox box(QApplication::activeWindow(), label, message);
    const QString title = QString::fromStdString(Application->Title());
    box.setWindowTitle(title);
    box.setWindowModality(Qt::ApplicationModal);
    box.setObjectName("MessageBox");

    // Left to itself, Qt guesses the format and may take a message with angle brackets for rich
    // text.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(false);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setAlignment(Qt::AlignCenter);
    // Wide enough for the caption too, which the window manager would otherwise cut short.
    label->setMinimumWidth(label->fontMetrics().horizontalAdvance(title) + 120);
    auto* ok = new QPushButton("OK");
    ok->setDefault(true);  // Enter closes the box; Escape does too, as in any dialog
    QObject::connect(ok, &QPushButton::clicked, &box, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(&box);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->setSpacing(16);
    layout->addWidget(label);
    layout->addLayout(buttons);

    // The size must be settled first, as the centring below works from it.
    box.adjustSize();
    const QWidget* anchor = QApplication::activeWindow();
    const QScreen* screen = anchor ? anchor->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        QRect frame = box.frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        box.move(frame.topLeft());
    }
    ok->setFocus();
    box.exec();
}
