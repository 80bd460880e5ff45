/*
 * Builds a dialog afresh for each call, fills it from top to bottom with plain text labels, a
 * licence text that cannot be edited and one button, then blocks in exec until the user closes it.
 * The dialog lives on the stack; its layout makes the widgets its children, so they go with it at
 * return. The licence wording is read from the program's resources, the rest is written here.
 */
#include "AboutBox.h"

#include "FocusRing.h"
#include "Resources.h"
#include "Version.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLabel* Paragraph(const QString& text)
{
    // Made without a parent: the label belongs to nobody until ShowAboutBox adds it to the
    // dialog's layout.
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    return label;
}

}  // namespace

void ShowAboutBox(QWidget* parent)
{
    QDialog box(parent);
    box.setObjectName("AboutBox");
    box.setWindowTitle(QString::fromUtf8("關於 pixel-paths"));
    box.setWindowModality(Qt::ApplicationModal);

    // The literals are joined at compile time, so PIXEL_PATHS_VERSION has to be a string literal.
    auto* name = Paragraph(QString::fromUtf8("pixel-paths " PIXEL_PATHS_VERSION));
    name->setObjectName("Name");
    QFont bold = name->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    name->setFont(bold);
    auto* what = Paragraph(QString::fromUtf8(
        "這個程式把以畫布逐點寫入和以掃描線直接存取點陣圖像素這兩種方式並列，並如實顯示圖片在 24 位元全彩與 "
        "8 位元調色盤之間轉換時顏色的變化。"));
    what->setObjectName("What");
    auto* portrait = Paragraph(QString::fromUtf8(
        "肖像圖片是 NASA 的人像照片，屬於公有領域，取自 Debian 的 python3-skimage 套件"
        "（skimage/data/astronaut.png，0.19.3 版），經裁切、縮放為 257 × 306 像素，人像周圍的背景淡化。"
        "授權條款與肖像的出處也載於隨附的 copyright 檔案（安裝於 share/doc/pixel-paths/copyright）。"));
    portrait->setObjectName("Portrait");
    auto* licence = Paragraph(QString::fromUtf8("以 MIT 授權條款發行；條款以下列英文原文為準："));
    licence->setObjectName("Licence");

    auto* text = new TextEditWithFocusRing;
    text->setPlainText(QString::fromUtf8(FindResourceText("LICENSE")));
    text->setObjectName("LicenceText");
    text->setReadOnly(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    text->setAccessibleName(QString::fromUtf8("MIT 授權條款"));
    text->setLineWrapMode(QPlainTextEdit::NoWrap);
    text->setTabChangesFocus(true);
    const QFontMetrics metrics(text->font());
    // Sixty capital M widths by twelve lines: with an M of 10 pixels, 800 * 3 / 4 = 600.
    text->setMinimumSize(metrics.horizontalAdvance(QString(80, 'M')) * 3 / 4, metrics.lineSpacing() * 12);

    auto* buttons = new QDialogButtonBox;
    QPushButton* close = buttons->addButton(QString::fromUtf8("關閉"), QDialogButtonBox::AcceptRole);
    close->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);

    auto* layout = new QVBoxLayout(&box);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->setSpacing(10);
    for (QWidget* widget : std::initializer_list<QWidget*>{name, what, portrait, licence, text})
        layout->addWidget(widget);
    layout->addWidget(buttons);
    // Focus starts on the button rather than in the texts made before it.
    close->setFocus();
    box.exec();
}
