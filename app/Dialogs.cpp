/*
 * Runs the window's file dialogs and message boxes, each of which first looks for a hook and, if
 * one is set, takes its answer without creating a Qt box. The hooks are process-wide, one per kind
 * of box, so a hook set for one file dialog answers for them all. Execute prepares a fresh Qt
 * dialog from the object's settings on each call, and only the chosen name survives in the object
 * for the next one.
 */
#include "app/Dialogs.h"

#include <QFileDialog>
#include <QMessageBox>
#include <utility>

#include "Components/ansitext/AnsiText.h"
#include "app/ErrorBox.h"
#include "rtl/PathName.h"

namespace {

TFileDialog::Hook& DialogHook() {
  static TFileDialog::Hook hook;
  return hook;
}

app::MessageHook& MessageBoxHook() {
  static app::MessageHook hook;
  return hook;
}

app::QuestionHook& QuestionBoxHook() {
  static app::QuestionHook hook;
  return hook;
}

}  // namespace

// Hands back the previous hook, so a caller can restore it afterwards; an empty hook brings the
// real dialog back.
TFileDialog::Hook TFileDialog::SetHook(Hook hook) {
  return std::exchange(DialogHook(), std::move(hook));
}

QStringList TFileDialog::NameFilters() const {
  // "Description|pattern;pattern|..." becomes Qt's "Description (pattern pattern)", leaving a
  // description alone that already ends with its patterns in brackets.
  QStringList filters;
  const QStringList parts = Filter.split('|');
  // Steps through whole pairs, so a last description without a pattern is dropped and an empty
  // Filter gives an empty list. "Images|*.png;*.jpg" becomes "Images (*.png *.jpg)".
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    const QString& description = parts[i];
    QString patterns = parts[i + 1];
    patterns.replace(';', ' ');
    filters << (description.endsWith('(' + patterns + ')') ? description
                                                           : description + " (" + patterns + ')');
  }
  return filters;
}

QString TFileDialog::ApplyDefaultExt(const QString& fileName) const {
  if (DefaultExt.isEmpty() || fileName.isEmpty()) return fileName;
  // Any dot in the file name counts as an extension: with "txt", "list" becomes "list.txt", while
  // "list." and "list.old" stay as they are.
  return rtl::FileNameOf(ansi::View(fileName)).find(u'.') != std::u16string_view::npos
             ? fileName
             : fileName + '.' + DefaultExt;
}

void TFileDialog::Prepare(QFileDialog& dialog) const {
  // Qt's own dialog everywhere, so the program behaves alike on every desktop.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setNameFilters(NameFilters());
  dialog.setDefaultSuffix(DefaultExt);
  if (IsSaveDialog()) {
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Qt asks nothing about an existing file, so Execute returns true for one and any question
    // about overwriting is left to the caller.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
  } else {
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
  }
  // Neither dialog insists that the file exists.
  dialog.setFileMode(QFileDialog::AnyFile);
  if (!FFileName.isEmpty()) dialog.selectFile(FFileName);
}

bool TFileDialog::Execute(QWidget* parent) {
  std::optional<QString> chosen;
  if (DialogHook()) {
    chosen = DialogHook()(*this);
  } else {
    QFileDialog dialog(parent);
    Prepare(dialog);
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
      chosen = dialog.selectedFiles().constFirst();
  }
  // A cancel leaves FFileName untouched, so the next call still offers the earlier name.
  if (!chosen || chosen->isEmpty()) return false;
  // Applied here as well as through Qt's default suffix, because a hook's answer never passes
  // through Qt.
  FFileName = ApplyDefaultExt(*chosen);
  return true;
}

namespace app {

void ShowMessage(QWidget* /*parent*/, const QString& text) {
  if (MessageBoxHook()) {
    MessageBoxHook()(ApplicationTitle(), text);
    return;
  }
  // No parent: the box stands centred on the screen.
  QMessageBox box(QMessageBox::NoIcon, ApplicationTitle(), text, QMessageBox::Ok);
  box.exec();
}

MessageHook SetMessageHook(MessageHook hook) {
  return std::exchange(MessageBoxHook(), std::move(hook));
}

bool AskYesNo(QWidget* parent, const QString& text) {
  if (QuestionBoxHook()) return QuestionBoxHook()(ApplicationTitle(), text);
  QMessageBox box(QMessageBox::Warning, ApplicationTitle(), text,
                  QMessageBox::Yes | QMessageBox::No, parent);
  box.setDefaultButton(QMessageBox::No);
  box.setEscapeButton(QMessageBox::No);
  return box.exec() == QMessageBox::Yes;
}

QuestionHook SetQuestionHook(QuestionHook hook) {
  return std::exchange(QuestionBoxHook(), std::move(hook));
}

}  // namespace app
