// The channel list, the start-channel list that mirrors it, and the save button's state.
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <stdexcept>

#include "Components/ansitext/AnsiText.h"
#include "app/ChannelExtras.h"
#include "app/FProfile.h"
#include "app/Lists.h"

namespace {

// Redrawing of a control is suspended for the life of this object.
class NoRedraw {
 public:
  explicit NoRedraw(QWidget* widget) : widget_(widget) { widget_->setUpdatesEnabled(false); }
  ~NoRedraw() { widget_->setUpdatesEnabled(true); }
  NoRedraw(const NoRedraw&) = delete;
  NoRedraw& operator=(const NoRedraw&) = delete;

 private:
  QWidget* widget_;
};

}  // namespace

namespace app {

int FindItem(const QListWidget& list, const QString& text) {
  if (text.isEmpty()) return -1;
  const std::string key = ansi::NameKey(text);
  for (int i = 0; i < list.count(); ++i)
    if (ansi::NameKey(list.item(i)->text()) == key) return i;
  return -1;
}

}  // namespace app

const QString& TProfileForm::NoStartChannel() {
  static const QString text = QStringLiteral("設定なし");
  return text;
}

void TProfileForm::Button1Click(QObject* Sender) {
  const QString text = Edit3->text();
  if (text.isEmpty()) return;

  // Every channel name carries one of IRC's channel-type prefixes; nothing is trimmed.
  const bool hasPrefix = QStringLiteral("!#&+").contains(text.front());
  const QString name = hasPrefix ? text : QLatin1Char('#') + text;
  // A name IRC cannot carry would be saved into a file the client can never use; the typed
  // text stays for correcting.
  if (const QString refusal = app::RefusalText(name); !refusal.isEmpty())
    throw std::runtime_error(refusal.toStdString());

  // A name already in the list (apart from letter case) is not added again, and the marks the
  // user has set stay as they are.
  auto AddChannel = [this](const QString& channel) {
    if (app::FindItem(*CheckListBox1, channel) >= 0) return;
    auto* item = new QListWidgetItem(channel);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Checked);
    CheckListBox1->addItem(item);
  };
  AddChannel(name);

  Edit3->clear();
  RefreshStartList();
  Edit1Change(Sender);
}

void TProfileForm::Button2Click(QObject* Sender) {
  const QList<QListWidgetItem*> selected = CheckListBox1->selectedItems();
  if (selected.isEmpty()) return;
  delete CheckListBox1->takeItem(CheckListBox1->row(selected.front()));
  // Qt moves the selection to a neighbour; nothing stays selected, so a second click deletes
  // nothing.
  CheckListBox1->setCurrentItem(nullptr);
  CheckListBox1->clearSelection();
  RefreshStartList();
  Edit1Change(Sender);
}

void TProfileForm::RefreshStartList() {
  NoRedraw noRedraw(ComboBox3);
  const QString remembered = ComboBox3->currentText();
  // One batch for the whole list: the combo box takes it in a single insertion.
  QStringList entries;
  entries.reserve(CheckListBox1->count() + 1);
  entries << NoStartChannel();
  for (int i = 0; i < CheckListBox1->count(); ++i) entries << CheckListBox1->item(i)->text();
  ComboBox3->clear();
  ComboBox3->addItems(entries);

  int found = -1;
  if (!remembered.isEmpty()) {
    const std::string key = ansi::NameKey(remembered);
    for (int i = 0; i < entries.size() && found < 0; ++i)
      if (ansi::NameKey(entries[i]) == key) found = i;
  }
  ComboBox3->setCurrentIndex(found >= 0 ? found : 0);
}

void TProfileForm::Edit1Change(QObject* /*Sender*/) {
  // Blanks count as a name.
  Button3->setEnabled(!Edit1->text().isEmpty() && CheckListBox1->count() > 0);
  HintSaveButton();
}
