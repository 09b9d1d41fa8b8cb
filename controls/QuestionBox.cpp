/*
 * Passes a question to the replacement function when one is set, and otherwise shows a modal box
 * and compares the clicked button with the yes button.
 */
#include "controls/QuestionBox.h"

#include "controls/ErrorBox.h"

#include <QMessageBox>
#include <QPushButton>

namespace bildfang {

namespace {
std::function<bool(const QString&)>& sink() {
    static std::function<bool(const QString&)> instance;
    return instance;
}
} // namespace

void setQuestionSink(std::function<bool(const QString&)> s) {
    sink() = std::move(s);
}

bool askYesNo(QWidget* owner, const QString& title, const QString& question) {
    if (sink())
        return sink()(question);
    QMessageBox box(QMessageBox::Question, title, wrappableText(question), QMessageBox::NoButton,
                    owner);
    // Without this Qt guesses the format, and a question that looks like HTML would lose its tags.
    box.setTextFormat(Qt::PlainText);
    QPushButton* yes = box.addButton(QStringLiteral("&Ja"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("&Nein"), QMessageBox::NoRole);
    box.setDefaultButton(no);
    box.setEscapeButton(no);
    box.exec();
    return box.clickedButton() == yes;
}

} // namespace bildfang
