// The form model's state drawn into the controls: each change the model reports redraws what it
// names and nothing else.
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStyle>
#include <algorithm>
#include <optional>

#include "Components/ansitext/AnsiText.h"
#include "Components/dialspin/DialSpinEdit.h"
#include "app/FProfile.h"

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

QListWidgetItem* NewEntry(const profile::TFormChannel& channel) {
  // Built complete before it joins the list, so the list announces one finished row.
  auto* item = new QListWidgetItem(ansi::FromUtf16(channel.Name));
  item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
  item->setCheckState(channel.AutoConnect ? Qt::Checked : Qt::Unchecked);
  return item;
}

void SetTextIfChanged(QLineEdit* edit, std::u16string_view text) {
  if (ansi::View(edit->text()) != text) edit->setText(ansi::FromUtf16(text));
}

}  // namespace

void TProfileForm::ShowChange(const profile::TFormChange& change) {
  using profile::TFormPart;
  const bool wasShowing = std::exchange(FShowing, true);
  struct Restore {
    bool& flag;
    bool value;
    ~Restore() { flag = value; }
  } restore{FShowing, wasShowing};
  const profile::TFormText& form = FModel.Form();

  if (change.Has(TFormPart::Name)) SetTextIfChanged(Edit1, form.Name);
  if (change.Has(TFormPart::ServerGroup)) {
    const int last = ComboBox1->count() - 1;
    ComboBox1->setCurrentIndex(std::min(FModel.ServerGroup(), last));
    ComboBox1Change(this);
  }
  if (change.Has(TFormPart::Server) && ansi::View(ComboBox2->currentText()) != form.Server)
    ComboBox2->setEditText(ansi::FromUtf16(form.Server));
  if (change.Has(TFormPart::Port) && ansi::View(DSE1->text()) != form.Port)
    DSE1->SetValue(profile::PortSpin().Value(form.Port));
  if (change.Has(TFormPart::Encoding)) EncodingButton(form.Encoding)->setChecked(true);
  if (change.Has(TFormPart::Channels)) ShowChannels(change);
  if (change.Has(TFormPart::Encoding)) MarkChannels(0, CheckListBox1->count() - 1);
  if (change.Has(TFormPart::StartList)) RefreshStartList();
  if (change.Has(TFormPart::StartEntry)) ComboBox3->setCurrentIndex(FModel.StartEntry());
  if (change.Has(TFormPart::Message)) SetTextIfChanged(Edit2, form.Message);
  if (change.Has(TFormPart::MessageMark)) MarkStartMessage();
  if (change.Has(TFormPart::AddText)) Edit3->clear();
  if (change.Has(TFormPart::Readiness)) ShowReadiness();
}

void TProfileForm::ShowChannels(const profile::TFormChange& change) {
  const std::vector<profile::TFormChannel>& channels = FModel.Channels();
  switch (change.List) {
    case profile::TFormChange::None:
      return;
    case profile::TFormChange::Reset: {
      // The list holds what the model holds already when the user's own drop changed it.
      if (ChannelsOfList() != channels) {
        const NoRedraw noRedraw(CheckListBox1);
        CheckListBox1->clear();
        for (const profile::TFormChannel& channel : channels)
          CheckListBox1->addItem(NewEntry(channel));
      }
      MarkChannels(0, CheckListBox1->count() - 1);
      return;
    }
    case profile::TFormChange::Appended:
      CheckListBox1->addItem(NewEntry(channels[static_cast<std::size_t>(change.Index)]));
      MarkChannels(change.Index, change.Index);
      return;
    case profile::TFormChange::Removed:
      delete CheckListBox1->takeItem(change.Index);
      // Qt moves the selection to a neighbour; nothing stays selected, so a second click
      // deletes nothing.
      CheckListBox1->setCurrentItem(nullptr);
      CheckListBox1->clearSelection();
      return;
    case profile::TFormChange::Moved: {
      // A move of the model's row keeps the item itself, so its check mark, its selection and
      // the focus stay on it.
      const int from = change.Index, to = change.To;
      CheckListBox1->model()->moveRow(QModelIndex(), from, QModelIndex(), to > from ? to + 1 : to);
      CheckListBox1->scrollToItem(CheckListBox1->item(to));
      return;
    }
    case profile::TFormChange::Checked: {
      const bool checked = channels[static_cast<std::size_t>(change.Index)].AutoConnect;
      CheckListBox1->item(change.Index)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
      return;
    }
  }
}

void TProfileForm::RefreshStartList() {
  const NoRedraw noRedraw(ComboBox3);
  const bool wasShowing = std::exchange(FShowing, true);
  // One batch for the whole list: the combo box takes it in a single insertion.
  QStringList items;
  items.reserve(static_cast<qsizetype>(FModel.StartEntries().size()));
  for (const std::u16string& entry : FModel.StartEntries()) items << ansi::FromUtf16(entry);
  ComboBox3->clear();
  ComboBox3->addItems(items);
  ComboBox3->setCurrentIndex(FModel.StartEntry());
  FShowing = wasShowing;
}

void TProfileForm::ShowReadiness() {
  const profile::TSaveReadiness readiness = FModel.Readiness();
  Button3->setEnabled(readiness.Ready);
  Button3->setToolTip(ansi::FromUtf8(readiness.Hint));
}

void TProfileForm::MarkChannels(int first, int last) {
  // The style draws its icon anew on every request, which costs more than a name's check: it is
  // fetched once, and only when an entry gains a mark.
  std::optional<QIcon> warning;
  QAbstractItemModel* model = CheckListBox1->model();
  int changedFirst = last + 1, changedLast = first - 1;
  {
    // Each change of an item's icon would tell the view on its own, a round of the view's
    // handlers per entry; the view hears of the changed rows once, below.
    const QSignalBlocker quiet(model);
    for (int i = first; i <= last; ++i) {
      QListWidgetItem* item = CheckListBox1->item(i);
      const bool marked = FModel.ChannelMarked(static_cast<std::size_t>(i));
      // Items unchanged are left alone, so a change of encoding redraws only what changes.
      if (marked != item->icon().isNull()) continue;
      if (marked && !warning) warning = style()->standardIcon(QStyle::SP_MessageBoxWarning);
      item->setIcon(marked ? *warning : QIcon());
      changedFirst = std::min(changedFirst, i);
      changedLast = i;
    }
  }
  if (changedFirst <= changedLast)
    emit model->dataChanged(model->index(changedFirst, 0), model->index(changedLast, 0),
                            {Qt::DecorationRole});
}

void TProfileForm::MarkStartMessage() {
  if (!FMessageMark) return;
  const QString text = ansi::FromUtf8(FModel.MessageMarkText());
  FMessageMark->setVisible(!text.isEmpty());
  FMessageMark->setToolTip(text);
  Edit2->setToolTip(text);
}
