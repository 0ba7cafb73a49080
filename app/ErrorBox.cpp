#include "app/ErrorBox.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <exception>
#include <new>

#include "rtl/IoError.h"

namespace app {

namespace {

void StandardErrorBox(QWidget* parent, const QString& caption, const QString& text) {
  QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok, parent);
  box.exec();
}

ErrorBoxHook& Hook() {
  static ErrorBoxHook hook;
  return hook;
}

}  // namespace

QString TitleFromExecutableName(const QString& fileName) {
  QString name = QFileInfo(fileName).fileName();
  name.truncate(name.indexOf('.') < 0 ? name.size() : name.indexOf('.'));
  return name.left(1) + name.mid(1).toLower();
}

QString ApplicationTitle() {
  return TitleFromExecutableName(QCoreApplication::applicationFilePath());
}

void ShowErrorBox(QWidget* parent, const QString& text) {
  (Hook() ? Hook() : StandardErrorBox)(parent, ApplicationTitle(), text);
}

ErrorBoxHook SetErrorBoxHook(ErrorBoxHook hook) {
  return std::exchange(Hook(), std::move(hook));
}

void Guarded(QWidget* parent, const std::function<void()>& handler) {
  try {
    handler();
  } catch (const rtl::EOutOfMemory& e) {
    ShowErrorBox(parent, QString::fromUtf8(e.what()));
  } catch (const std::bad_alloc&) {
    // Not "std::bad_alloc": where no file is known, the user still gets a sentence.
    ShowErrorBox(parent, QStringLiteral("メモリが足りないため、操作を続けられませんでした。"));
  } catch (const std::exception& e) {
    ShowErrorBox(parent, QString::fromUtf8(e.what()));
  } catch (...) {
    ShowErrorBox(parent, QStringLiteral("Unknown error"));
  }
}

}  // namespace app
