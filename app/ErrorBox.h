// The one place where a handler's exception ends: the standard error box.
//
// Qt must never see an exception leave a slot, so every event binding of the window runs its
// handler through Guarded. The box shows the error icon, the application title as caption and
// the exception's message; the window stays as the handler left it.
#pragma once

#include <QString>
#include <functional>
#include <utility>

class QWidget;

namespace app {

// The program's title as message boxes show it: the executable's file name up to its first dot,
// every character after the first in lower case ("QuorvelSetup" gives "Quorvelsetup").
QString ApplicationTitle();

// Shows the error box. Tests replace it to observe what a user would see.
using ErrorBoxHook =
    std::function<void(QWidget* parent, const QString& caption, const QString& text)>;
void ShowErrorBox(QWidget* parent, const QString& text);
ErrorBoxHook SetErrorBoxHook(ErrorBoxHook hook);

// Runs handler; an exception it raises is shown in the error box and goes no further.
void Guarded(QWidget* parent, const std::function<void()>& handler);

}  // namespace app
