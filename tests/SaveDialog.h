// Modal dialogs answered from inside their loops, as a user would answer them: the save dialog,
// its question before it replaces a file, and any other box.
#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

// Once a modal widget of class W is up, runs `answer` on it; gives up after 5 seconds, or when
// ForgetModalAnswers is called.
template <class W> void WhenModalIsUp(std::function<void(W&)> answer)
{
    auto* timer = new QTimer(qApp);
    timer->setObjectName("ModalAnswer");
    auto waited = std::make_shared<QElapsedTimer>();
    waited->start();
    QObject::connect(timer, &QTimer::timeout, [=] {
        W* widget = qobject_cast<W*>(QApplication::activeModalWidget());
        if (!widget && waited->elapsed() < 5000)
            return;
        timer->deleteLater();
        if (widget)
            answer(*widget);
    });
    timer->start(10);
}

// Drops the answers no dialog came for, so that none answers a later test's dialog.
inline void ForgetModalAnswers()
{
    for (QTimer* timer : qApp->findChildren<QTimer*>("ModalAnswer", Qt::FindDirectChildrenOnly))
        delete timer;
}

// What the save dialog offered.
struct SeenDialog {
    bool opened = false;
    bool saving = false;
    std::string title;
    QStringList filters;
    std::string offeredName;
};

// Answers the next file dialog: chooses the file type `filter` (unless negative), types the path
// `folder`/`name` into the name field and presses Save; an empty name cancels.
inline void AnswerSaveDialog(const QString& folder, const QString& name, int filter = -1, SeenDialog* seen = nullptr)
{
    WhenModalIsUp<QFileDialog>([=](QFileDialog& dialog) {
        if (seen) {
            seen->opened = true;
            seen->saving = dialog.acceptMode() == QFileDialog::AcceptSave;
            seen->title = dialog.windowTitle().toStdString();
            seen->filters = dialog.nameFilters();
            seen->offeredName = dialog.selectedFiles().value(0).section('/', -1).toStdString();
        }
        if (name.isEmpty()) {
            dialog.reject();
            return;
        }
        if (filter >= 0) {
            const QString chosen = dialog.nameFilters().value(filter);
            dialog.selectNameFilter(chosen);
            emit dialog.filterSelected(chosen);  // as choosing it in the dialog's list does
        }
        // The dialog takes a path typed into its name field as it stands.
        auto* field = dialog.findChild<QLineEdit*>("fileNameEdit");
        if (!field) {
            ADD_FAILURE() << "the save dialog has no name field";
            dialog.reject();
            return;
        }
        field->setText(folder + '/' + name);
        // Accepting may bring up a box of its own (the question before a file is replaced, a
        // refusal) inside this call: one nobody answers fails the test and is closed, with the
        // dialog, instead of waiting for ever.
        auto* watch = new QTimer(qApp);
        watch->setObjectName("ModalAnswer");
        watch->setSingleShot(true);
        QObject::connect(watch, &QTimer::timeout, [watch] {
            watch->deleteLater();
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            ADD_FAILURE() << "a box nobody answers came up over the save dialog: " << box->text().toStdString();
            box->reject();
            if (auto* still = qobject_cast<QFileDialog*>(QApplication::activeModalWidget()))
                QTimer::singleShot(0, still, &QDialog::reject);
        });
        watch->start(5000);
        QMetaObject::invokeMethod(&dialog, "accept");  // as its Save button does
    });
}

// Says Yes when the dialog asks whether to replace a file that is there; `asked` tells whether
// the question came.
inline void AnswerReplaceQuestion(bool* asked)
{
    WhenModalIsUp<QMessageBox>([=](QMessageBox& question) {
        if (QAbstractButton* yes = question.button(QMessageBox::Yes)) {
            *asked = true;
            yes->click();
        }
    });
}
