// The channel-list panel: the channel list with its buttons, reordering by mouse and keys and the
// marks on names; the start-channel list with the start message's mark; and the save button's
// state with its hint. The form model decides; these handlers hand it the user's input.
#include <QAction>
#include <QComboBox>
#include <QHelpEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QStyle>
#include <QToolTip>
#include <functional>

#include "Components/ansitext/AnsiText.h"
#include "Components/dialspin/DialSpinEdit.h"
#include "Components/dialspin/PanelDialButton.h"
#include "app/FProfile.h"
#include "app/Guard.h"
#include "profile/Encodings.h"
#include "profile/Texts.h"

namespace {

// The words of an entry's mark are put together when its tip is shown, for the one entry under
// the pointer: kept in every entry, they would all be rewritten on each change of encoding, since
// they name it. An entry without a mark leaves the tip to the list, which shows its own hint.
class MarkTips : public QObject {
 public:
  MarkTips(QListWidget* list, std::function<std::string(int row)> words)
      : QObject(list), list_(list), words_(std::move(words)) {
    list_->viewport()->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* /*watched*/, QEvent* event) override {
    if (event->type() != QEvent::ToolTip) return false;
    const auto* help = static_cast<QHelpEvent*>(event);
    const QListWidgetItem* item = list_->itemAt(help->pos());
    if (!item) return false;
    const QString text = ansi::FromUtf8(words_(list_->row(item)));
    if (text.isEmpty()) return false;
    QToolTip::showText(help->globalPos(), text, list_->viewport(), list_->visualItemRect(item));
    event->accept();
    return true;
  }

 private:
  QListWidget* list_;
  std::function<std::string(int row)> words_;
};

}  // namespace

void TProfileForm::Button1Click(QObject* /*Sender*/) {
  // A refused name throws; the typed text stays for correcting.
  FModel.AddChannel(ansi::View(Edit3->text()));
}

void TProfileForm::Button2Click(QObject* /*Sender*/) {
  const QList<QListWidgetItem*> selected = CheckListBox1->selectedItems();
  FModel.DeleteChannel(selected.isEmpty() ? -1 : CheckListBox1->row(selected.front()));
}

void TProfileForm::Edit1Change(QObject* /*Sender*/) {
  FModel.SetName(std::u16string(ansi::View(Edit1->text())));
}

void TProfileForm::MoveSelectedChannel(int delta) {
  const QList<QListWidgetItem*> selected = CheckListBox1->selectedItems();
  if (selected.isEmpty()) return;
  const int row = CheckListBox1->row(selected.front());
  FModel.MoveChannel(row, row + delta);
}

std::vector<profile::TFormChannel> TProfileForm::ChannelsOfList() const {
  std::vector<profile::TFormChannel> channels;
  channels.reserve(static_cast<std::size_t>(CheckListBox1->count()));
  for (int i = 0; i < CheckListBox1->count(); ++i) {
    const QListWidgetItem* item = CheckListBox1->item(i);
    channels.push_back(
        {std::u16string(ansi::View(item->text())), item->checkState() == Qt::Checked});
  }
  return channels;
}

void TProfileForm::UserInput(const std::function<void()>& handler) {
  // What the window draws from the model raises the same signals, and the model has that
  // already.
  if (!FShowing) handler();
}

void TProfileForm::SetUpExtras() {
  // Reordering by mouse: entries move within the list and nothing comes in from outside. Each
  // entry moves whole, with its check mark and its mark.
  CheckListBox1->setDragEnabled(true);
  CheckListBox1->setDragDropMode(QAbstractItemView::InternalMove);
  CheckListBox1->setDefaultDropAction(Qt::MoveAction);
  CheckListBox1->setDropIndicatorShown(true);
  CheckListBox1->setIconSize(QSize(11, 11));
  // What the list does to its own entries (a drop) goes to the model as the list's new state.
  QAbstractItemModel* model = CheckListBox1->model();
  auto listEdited = [this] { UserInput([this] { FModel.SetChannels(ChannelsOfList()); }); };
  app::Connect(model, &QAbstractItemModel::rowsMoved, this, listEdited);
  app::Connect(model, &QAbstractItemModel::rowsInserted, this, listEdited);
  app::Connect(model, &QAbstractItemModel::rowsRemoved, this, listEdited);
  app::Connect(model, &QAbstractItemModel::modelReset, this, listEdited);
  app::Connect(CheckListBox1, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
    UserInput([this, item] {
      FModel.SetChecked(static_cast<std::size_t>(CheckListBox1->row(item)),
                        item->checkState() == Qt::Checked);
    });
  });
  new MarkTips(CheckListBox1, [this](int row) {
    return row >= 0 ? FModel.ChannelMarkText(static_cast<std::size_t>(row)) : std::string();
  });

  // The fields the model reacts to, or reads when saving, tell it of every change.
  app::Connect(ComboBox2, &QComboBox::editTextChanged, this, [this](const QString& text) {
    UserInput([&] { FModel.SetServer(std::u16string(ansi::View(text))); });
  });
  app::Connect(DSE1, &QLineEdit::textChanged, this, [this](const QString& text) {
    UserInput([&] { FModel.SetPort(std::u16string(ansi::View(text))); });
  });
  for (const profile::TEncodingRow& row : profile::Encodings()) {
    app::Connect(EncodingButton(row.Encoding), &QRadioButton::toggled, this,
                 [this, encoding = row.Encoding](bool checked) {
                   if (checked) UserInput([&] { FModel.SetEncoding(encoding); });
                 });
  }
  app::Connect(ComboBox3, &QComboBox::currentIndexChanged, this,
               [this](int entry) { UserInput([&] { FModel.SetStartEntry(entry); }); });
  app::Connect(Edit2, &QLineEdit::textChanged, this, [this](const QString& text) {
    UserInput([&] { FModel.SetMessage(std::u16string(ansi::View(text))); });
  });

  // The keys HexChat's users know, and Alt with the arrows as elsewhere; the list's own
  // Shift+arrow would only move the selection in a list of single selection.
  auto listKey = [this](QKeyCombination keys, auto action) {
    auto* shortcut = new QShortcut(QKeySequence(keys), CheckListBox1);
    shortcut->setContext(Qt::WidgetShortcut);
    app::Connect(shortcut, &QShortcut::activated, this, action);
  };
  listKey(Qt::AltModifier | Qt::Key_Up, [this] { MoveSelectedChannel(-1); });
  listKey(Qt::AltModifier | Qt::Key_Down, [this] { MoveSelectedChannel(1); });
  listKey(Qt::ShiftModifier | Qt::Key_Up, [this] { MoveSelectedChannel(-1); });
  listKey(Qt::ShiftModifier | Qt::Key_Down, [this] { MoveSelectedChannel(1); });
  listKey(QKeyCombination(Qt::Key_Delete), [this] { Button2Click(Button2); });

  // The buttons' captions carry no mnemonic letters, so the usual keys stand in for them.
  auto windowKey = [this](QKeyCombination keys, QPushButton* button,
                          void (TProfileForm::*handler)(QObject*)) {
    auto* shortcut = new QShortcut(QKeySequence(keys), this);
    app::Connect(shortcut, &QShortcut::activated, this, [this, button, handler] {
      if (button->isEnabled()) (this->*handler)(button);
    });
  };
  windowKey(Qt::ControlModifier | Qt::Key_S, Button3, &TProfileForm::Button3Click);
  windowKey(Qt::ControlModifier | Qt::Key_O, Button4, &TProfileForm::Button4Click);

  Button4->setToolTip(ansi::FromUtf8(profile::LoadButtonHint));
  CheckListBox1->setToolTip(ansi::FromUtf8(profile::ChannelListHint));
  if (auto* dial = DSE1->findChild<TDireDrawPanel*>())
    dial->setToolTip(ansi::FromUtf8(profile::DialHint));

  // The start message's mark sits inside the field, so nothing around it moves.
  FMessageMark = Edit2->addAction(style()->standardIcon(QStyle::SP_MessageBoxWarning),
                                  QLineEdit::TrailingPosition);
  FMessageMark->setVisible(false);

  FModel.SetListener([this](const profile::TFormChange& change) { ShowChange(change); });
  ShowReadiness();
}
