#pragma once
// A yes-or-no question in German ("Ja", "Nein"), asked in a box that belongs
// to `owner`. "Nein" is the default and what Esc answers: a slip of the
// Enter key must not do what cannot be undone.
#include <QString>

#include <functional>

class QWidget;

namespace bildfang {

bool askYesNo(QWidget* owner, const QString& title, const QString& question);
// Tests answer in place of the user; an empty function restores the box.
void setQuestionSink(std::function<bool(const QString& question)> sink);

} // namespace bildfang
