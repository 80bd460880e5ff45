#include "TMemo.h"

#include "Exceptions.h"
#include "FocusRing.h"
#include "TReader.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>

namespace {

// An empty last paragraph is where the next line goes, not a line of its own: the user's Enter
// after "abc" made it, and an empty memo is just that paragraph. Counting and adding lines both
// ask here.
bool EndsAtTheNextLine(const QTextDocument& document) { return document.lastBlock().length() == 1; }

// Ctrl+Tab and Ctrl+Shift+Tab always move the focus on, so the list can be left even when it
// takes Tab as a character. The ring shows where the focus is.
class MemoEdit : public TextEditWithFocusRing {
protected:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<const QKeyEvent*>(event);
            const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
            if (tab && key->modifiers() & Qt::ControlModifier) {
                const bool back = key->key() == Qt::Key_Backtab || key->modifiers() & Qt::ShiftModifier;
                // The text edit's own version refuses while it takes Tab as a character.
                QWidget::focusNextPrevChild(!back);  // NOLINT(bugprone-parent-virtual-call): so skipped on purpose
                return true;
            }
        }
        return TextEditWithFocusRing::event(event);
    }
};

// The memo's lines are its document's paragraphs, so what the user types counts too.
//
// Lines added in a row go in together, when the program next reads the lines or returns to the
// event loop: one append of many lines costs about as much as one of a single line.
class MemoLines : public TStrings {
public:
    explicit MemoLines(QPlainTextEdit& edit) : edit_(edit) {}

    void Add(const std::string& line) override
    {
        if (pending_.isEmpty()) {
            // What could be undone is gone as soon as the program adds a line.
            edit_.document()->clearUndoRedoStacks();
            QTimer::singleShot(0, &edit_, [this] { Flush(); });
        }
        pending_.push_back(QString::fromStdString(line));
    }

    int Count() const override
    {
        Flush();
        const QTextDocument& document = *edit_.document();
        return document.blockCount() - (EndsAtTheNextLine(document) ? 1 : 0);
    }

    std::string Strings(int index) const override
    {
        if (index < 0 || index >= Count())
            throw EListError("Line " + std::to_string(index) + " is outside the list's lines 0 to " +
                             std::to_string(Count() - 1));
        return edit_.document()->findBlockByNumber(index).text().toStdString();
    }

private:
    // A line the program adds cannot be undone, and it clears what could be: the undo history
    // does not grow with every line the listing writes.
    void Flush() const
    {
        if (pending_.isEmpty())
            return;
        QTextDocument& document = *edit_.document();
        document.setUndoRedoEnabled(false);
        // The first line goes into the empty last paragraph when there is one, else into a new
        // paragraph after the last. A view that showed the end still shows it.
        QScrollBar& bar = *edit_.verticalScrollBar();
        const bool showedTheEnd = bar.value() == bar.maximum();
        QTextCursor end(&document);
        end.movePosition(QTextCursor::End);
        if (!EndsAtTheNextLine(document))
            end.insertBlock();
        end.insertText(pending_.join(u'\n'));
        if (showedTheEnd)
            bar.setValue(bar.maximum());
        document.setUndoRedoEnabled(true);
        pending_.clear();
    }

    QPlainTextEdit& edit_;
    mutable QStringList pending_;
};

QPlainTextEdit* Widget(const TMemo& memo) { return static_cast<QPlainTextEdit*>(memo.Handle()); }

}  // namespace

TMemo::TMemo(TComponent* owner) : TControl(owner, new MemoEdit, true)
{
    lines_ = std::make_unique<MemoLines>(*Widget(*this));
    SetScrollBars(TScrollStyle::ssNone);
    SetWantTabs(false);
}

TMemo::~TMemo() = default;

void TMemo::SetScrollBars(TScrollStyle style)
{
    scrollBars_ = style;
    QPlainTextEdit& edit = *Widget(*this);
    // A vertical bar that is asked for is always shown; with no horizontal bar, long lines wrap.
    edit.setVerticalScrollBarPolicy(style == TScrollStyle::ssVertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    edit.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit.setLineWrapMode(QPlainTextEdit::WidgetWidth);
}

void TMemo::SetWantTabs(bool on)
{
    wantTabs_ = on;
    Widget(*this)->setTabChangesFocus(!on);
}

void TMemo::ReadProperty(const DescProperty& property, TReader& reader)
{
    static constexpr TProperty<TMemo> kProperties[] = {
        {"ScrollBars",
         [](TMemo& m, const DescValue& v, TReader& r) {
             m.SetScrollBars(
                 r.Enum<TScrollStyle>(v, {{"ssNone", TScrollStyle::ssNone}, {"ssVertical", TScrollStyle::ssVertical}}));
         }},
        {"ImeName", [](TMemo& m, const DescValue& v, TReader& r) { m.SetImeName(r.String(v)); }},
        {"WantTabs", [](TMemo& m, const DescValue& v, TReader& r) { m.SetWantTabs(r.Boolean(v)); }},
    };
    if (!ReadPropertyFrom<TMemo>(kProperties, *this, property, reader))
        TControl::ReadProperty(property, reader);
}
