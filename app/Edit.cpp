#include "app/Edit.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>

#include "Components/ansitext/AnsiText.h"
#include "app/Guard.h"
#include "profile/Form.h"

TEdit::TEdit(QWidget* parent) : QLineEdit(parent) {}

namespace {

QString FirstLine(const QString& text) {
  return ansi::FromUtf16(profile::FirstLine(ansi::View(text)));
}

}  // namespace

void TEdit::PasteFrom(QClipboard::Mode mode) {
  if (isReadOnly()) return;
  const QString pasted = QGuiApplication::clipboard()->text(mode);
  // As Qt's own paste: an empty clipboard still replaces a selection.
  if (!pasted.isEmpty() || hasSelectedText()) insert(FirstLine(pasted));
}

void TEdit::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Paste)) {
    PasteFrom(QClipboard::Clipboard);
    event->accept();
    return;
  }
  QLineEdit::keyPressEvent(event);
}

void TEdit::mouseReleaseEvent(QMouseEvent* event) {
  // The middle button pastes the selection on X11.
  if (event->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection()) {
    PasteFrom(QClipboard::Selection);
    event->accept();
    return;
  }
  QLineEdit::mouseReleaseEvent(event);
}

void TEdit::dropEvent(QDropEvent* event) {
  if (!event->mimeData()->hasText()) {
    QLineEdit::dropEvent(event);
    return;
  }
  // The same drop with its text cut at the first line break; Qt's own handling does the rest
  // (where it lands, moving text dragged within the field).
  QMimeData cut;
  cut.setText(FirstLine(event->mimeData()->text()));
  QDropEvent copy(event->position(), event->possibleActions(), &cut, event->buttons(),
                  event->modifiers(), event->type());
  copy.setDropAction(event->dropAction());
  QLineEdit::dropEvent(&copy);
  event->setDropAction(copy.dropAction());
  event->setAccepted(copy.isAccepted());
}

void TEdit::contextMenuEvent(QContextMenuEvent* event) {
  QMenu* menu = createStandardContextMenu();
  menu->setAttribute(Qt::WA_DeleteOnClose);
  // Qt's own entry pastes everything; this field's paste goes in its place.
  const QString paste = QCoreApplication::translate("QLineEdit", "&Paste");
  for (QAction* action : menu->actions()) {
    if (!action->text().startsWith(paste)) continue;
    action->setObjectName(QStringLiteral("edit-paste"));
    action->disconnect(this);
    app::Connect(action, &QAction::triggered, this, [this] { PasteFrom(QClipboard::Clipboard); });
  }
  menu->popup(event->globalPos());
  event->accept();
}

void TEdit::inputMethodEvent(QInputMethodEvent* event) {
  // Text committed by an input method is typed, but some paste through it as well.
  const QString committed = event->commitString();
  const QString first = FirstLine(committed);
  if (first.size() == committed.size()) {
    QLineEdit::inputMethodEvent(event);
    return;
  }
  QInputMethodEvent cut(event->preeditString(), event->attributes());
  cut.setCommitString(first, event->replacementStart(), event->replacementLength());
  QLineEdit::inputMethodEvent(&cut);
  event->accept();
}
