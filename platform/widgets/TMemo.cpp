#include "TMemo.h"

#include "TReader.h"
#include "Exceptions.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStringList>
#include <QTextBlock>
#include <QTimer>

namespace {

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
        // An empty last paragraph is where the next line would go, not a line (so an empty
        // memo has none).
        const int count = document.blockCount();
        return document.lastBlock().length() == 1 ? count - 1 : count;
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
        edit_.appendPlainText(pending_.join(u'\n'));
        document.setUndoRedoEnabled(true);
        pending_.clear();
    }

    QPlainTextEdit& edit_;
    mutable QStringList pending_;
};

QPlainTextEdit* Widget(const TMemo& memo) { return static_cast<QPlainTextEdit*>(memo.Handle()); }

}  // namespace

TMemo::TMemo(TComponent* owner) : TControl(owner, new QPlainTextEdit, true)
{
    lines_ = std::make_unique<MemoLines>(*Widget(*this));
    SetScrollBars(TScrollStyle::ssNone);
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

void TMemo::ReadProperty(const DescProperty& property, TReader& reader)
{
    static constexpr TProperty<TMemo> kProperties[] = {
        {"ScrollBars", [](TMemo& m, const DescValue& v, TReader& r) {
             m.SetScrollBars(r.Enum<TScrollStyle>(v, {{"ssNone", TScrollStyle::ssNone}, {"ssVertical", TScrollStyle::ssVertical}}));
         }},
        {"ImeName", [](TMemo& m, const DescValue& v, TReader& r) { m.SetImeName(r.String(v)); }},
    };
    if (!ReadPropertyFrom<TMemo>(kProperties, *this, property, reader))
        TControl::ReadProperty(property, reader);
}
