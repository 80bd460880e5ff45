#include "Dialogs.h"

#include "TApplication.h"
#include "seams/TMessageRecorder.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// One line of text, no icon, one "OK" button, centred on the screen. Ctrl+C copies the whole
// text, or just what the mouse selected; the key reaches the box from whichever of its widgets
// has the focus.
class MessageBox : public QDialog {
public:
    MessageBox(QWidget* parent, const QString& title, const QString& text)
        : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
          label_(new QLabel(text)), text_(text)
    {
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
        const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
        if (screen) {
            QRect frame = frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
        ok->setFocus();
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

void ShowMessage(const std::string& text)
{
    if (TMessageRecorder* recorder = TMessageRecorder::Active()) {
        recorder->Record(text);
        return;
    }
    // The box is its window's child like any other: if that window goes while the box is open,
    // the box goes with it and exec() returns. Otherwise it goes here.
    QPointer<MessageBox> box = new MessageBox(QApplication::activeWindow(), QString::fromStdString(Application->Title()),
                                              QString::fromStdString(text));
    box->exec();
    delete box;
}
