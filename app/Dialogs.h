// The file dialogs and the plain message box of the window.
//
// Each dialog object remembers the file name last chosen in it and opens with that name. Tests
// answer the dialogs through the hooks instead of a person; one test drives the real dialog.
#pragma once

#include <QString>
#include <functional>
#include <optional>

class QFileDialog;
class QWidget;

class TFileDialog {
 public:
  virtual ~TFileDialog() = default;

  // Shows the dialog; true when the user chose a file, whose name FileName() then gives.
  bool Execute(QWidget* parent);

  const QString& FileName() const { return FFileName; }
  void SetFileName(const QString& fileName) { FFileName = fileName; }
  // Added to a typed name that has no extension; without the dot.
  QString DefaultExt;
  // Pairs of description and pattern separated by "|": "Text files (*.txt)|*.txt".
  QString Filter;

  // The dialog's answer without showing it: the chosen name, or nullopt for a cancel.
  using Hook = std::function<std::optional<QString>(TFileDialog& dialog)>;
  static Hook SetHook(Hook hook);

  // The filter as Qt's name filters.
  QStringList NameFilters() const;
  virtual bool IsSaveDialog() const = 0;
  // Sets up a Qt dialog with this object's settings (tests drive the real one through it).
  void Prepare(QFileDialog& dialog) const;
  // The name a dialog's selection yields, the default extension applied.
  QString ApplyDefaultExt(const QString& fileName) const;

 private:
  QString FFileName;
};

class TOpenDialog : public TFileDialog {
 public:
  bool IsSaveDialog() const override { return false; }
};

class TSaveDialog : public TFileDialog {
 public:
  bool IsSaveDialog() const override { return true; }
};

namespace app {

// A message box with no icon, one OK button and the application title as caption.
void ShowMessage(QWidget* parent, const QString& text);
using MessageHook = std::function<void(const QString& caption, const QString& text)>;
MessageHook SetMessageHook(MessageHook hook);

// A question with Yes and No, No the default, and the application title as caption; true for
// Yes. Closing the box counts as No.
bool AskYesNo(QWidget* parent, const QString& text);
using QuestionHook = std::function<bool(const QString& caption, const QString& text)>;
QuestionHook SetQuestionHook(QuestionHook hook);

}  // namespace app
