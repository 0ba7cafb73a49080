/*
 * Turns an exception caught around a handler into message text and hands it, with the program's
 * title, to a replaceable box function.
 */
#include "app/ErrorBox.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <exception>
#include <new>

#include "profile/CommandLine.h"
#include "profile/Texts.h"

namespace app {

namespace {

void StandardErrorBox(QWidget* parent, const QString& caption, const QString& text) {
  QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok, parent);
  // Blocks until the user closes the box, so Guarded returns only after that.
  box.exec();
}

ErrorBoxHook& Hook() {
  static ErrorBoxHook hook;
  return hook;
}

}  // namespace

QString ApplicationTitle() {
  return QString::fromStdString(
      profile::TitleFromExecutableName(QCoreApplication::applicationFilePath().toStdString()));
}

void ShowErrorBox(QWidget* parent, const QString& text) {
  (Hook() ? Hook() : StandardErrorBox)(parent, ApplicationTitle(), text);
}

// Returns the hook it replaces, so a caller can put it back; an empty one restores the standard
// box.
ErrorBoxHook SetErrorBoxHook(ErrorBoxHook hook) {
  return std::exchange(Hook(), std::move(hook));
}

void Guarded(QWidget* parent, const std::function<void()>& handler) {
  try {
    handler();
  } catch (...) {
    ShowErrorBox(parent, QString::fromStdString(profile::ErrorMessage(std::current_exception())));
  }
}

}  // namespace app
