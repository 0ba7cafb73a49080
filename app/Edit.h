// The window's one-line text fields. Whatever is pasted or dropped into one keeps only its text
// before the first line break (CR, LF or CR LF), as a single-line field does: the rest would
// otherwise reach the file as lines of their own.
#pragma once

#include <QClipboard>
#include <QLineEdit>

class TEdit : public QLineEdit {
 public:
  explicit TEdit(QWidget* parent = nullptr);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;

 private:
  void PasteFrom(QClipboard::Mode mode);
};
