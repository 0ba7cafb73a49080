// How the window takes a signal or queues a call: always inside Guarded, so that an exception
// ends in the error box and never unwinds through Qt's event loop, which cannot carry one.
// scripts/check-guard fails on a connection or a queued call in app/ made any other way.
#pragma once

#include <QMetaObject>
#include <QObject>
#include <QWidget>
#include <type_traits>
#include <utility>

#include "app/ErrorBox.h"

namespace app {

// Connects signal of sender to handler, which takes the signal's arguments or none; owner parents
// the error box and ends the connection when it goes.
template <typename Sender, typename Signal, typename Handler>
QMetaObject::Connection Connect(Sender* sender, Signal signal, QWidget* owner, Handler handler) {
  return QObject::connect(
      sender, signal, owner, [owner, handler = std::move(handler)](const auto&... arguments) {
        Guarded(owner, [&] {
          if constexpr (std::is_invocable_v<const Handler&, decltype(arguments)...>)
            handler(arguments...);
          else
            handler();
        });
      });
}

// Runs handler once the event loop comes back to it, unless owner is gone by then.
template <typename Handler>
void Later(QWidget* owner, Handler handler) {
  QMetaObject::invokeMethod(
      owner, [owner, handler = std::move(handler)] { Guarded(owner, handler); },
      Qt::QueuedConnection);
}

}  // namespace app
