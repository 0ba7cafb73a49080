// A channel settings file dropped on the window is loaded as 「読み込み」 would load it.
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>
#include <optional>

#include "app/FProfile.h"
#include "app/Guard.h"

namespace {

// The one local file that a drag carries; folders, several files, remote places and a name that
// is no longer there are not a file to load.
std::optional<QString> DraggedFile(const QDropEvent& event) {
  const QMimeData* data = event.mimeData();
  if (!data || !data->hasUrls() || !(event.possibleActions() & Qt::CopyAction)) return {};
  const QList<QUrl> urls = data->urls();
  if (urls.size() != 1 || !urls.front().isLocalFile()) return {};
  const QString path = urls.front().toLocalFile();
  const QFileInfo info(path);
  if (!info.exists() || info.isDir()) return {};
  return path;
}

}  // namespace

void TProfileForm::AcceptFileDrops() {
  setAcceptDrops(true);
  // The edits take dropped text themselves; a dragged file is the window's matter wherever it
  // lands, and never becomes the text of a field.
  for (QWidget* child : findChildren<QWidget*>())
    if (child->acceptDrops()) child->installEventFilter(this);
}

bool TProfileForm::FileDragEvent(QEvent* event) {
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      auto* drag = static_cast<QDragMoveEvent*>(event);
      if (!drag->mimeData()->hasUrls()) return false;
      if (DraggedFile(*drag)) {
        // Always a copy: a move would have the file manager delete the file it dragged.
        drag->setDropAction(Qt::CopyAction);
        drag->accept();
      } else {
        drag->ignore();
      }
      return true;
    }
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(event);
      if (!drop->mimeData()->hasUrls()) return false;
      const std::optional<QString> file = DraggedFile(*drop);
      if (!file) {
        drop->ignore();
        return true;
      }
      drop->setDropAction(Qt::CopyAction);
      drop->accept();
      // Loaded once the drop has been answered, so an error box does not hold up the program
      // the file came from.
      app::Later(this, [this, name = *file] {
        OpenDialog1->SetFileName(QFileInfo(name).absoluteFilePath());
        LoadChannelFile(name, this);
      });
      return true;
    }
    default:
      return false;
  }
}

bool TProfileForm::eventFilter(QObject* watched, QEvent* event) {
  return FileDragEvent(event) || QWidget::eventFilter(watched, event);
}

void TProfileForm::dragEnterEvent(QDragEnterEvent* event) {
  if (!FileDragEvent(event)) event->ignore();
}

void TProfileForm::dragMoveEvent(QDragMoveEvent* event) {
  if (!FileDragEvent(event)) event->ignore();
}

void TProfileForm::dropEvent(QDropEvent* event) {
  if (!FileDragEvent(event)) event->ignore();
}
