// The channel-list panel: the channel list with its buttons, reordering by mouse and keys and the
// marks on names; the start-channel list that mirrors it with the start message's mark; and the
// save button's state with its hint. The core decides; these handlers move values and show.
#include <QAction>
#include <QComboBox>
#include <QHelpEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolTip>
#include <algorithm>
#include <functional>
#include <optional>

#include "Components/ansitext/AnsiText.h"
#include "Components/dialspin/DialSpinEdit.h"
#include "Components/dialspin/PanelDialButton.h"
#include "app/ErrorBox.h"
#include "app/FProfile.h"
#include "profile/Form.h"
#include "profile/Marks.h"
#include "profile/Texts.h"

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

// Each entry keeps whether its name has a mark in UTF-8 and in ISO-2022-JP, a bit for each, found
// when it joins the list (a name never changes there): a change of encoding then reads a number
// per entry instead of measuring every name again.
constexpr int kMarksRole = Qt::UserRole;

int MarkBit(irc::TEncoding encoding) {
  return encoding == irc::TEncoding::Utf8 ? 1 : 2;
}

int MarksOf(std::u16string_view name) {
  int marks = 0;
  for (const irc::TEncoding encoding : {irc::TEncoding::Utf8, irc::TEncoding::Iso2022Jp})
    if (profile::ChannelMarked(name, encoding)) marks |= MarkBit(encoding);
  return marks;
}

// The words of an entry's mark are put together when its tip is shown, for the one entry under
// the pointer: kept in every entry, they would all be rewritten on each change of encoding, since
// they name it. An entry without a mark leaves the tip to the list, which shows its own hint.
class MarkTips : public QObject {
 public:
  MarkTips(QListWidget* list, std::function<irc::TEncoding()> encoding)
      : QObject(list), list_(list), encoding_(std::move(encoding)) {
    list_->viewport()->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* /*watched*/, QEvent* event) override {
    if (event->type() != QEvent::ToolTip) return false;
    const auto* help = static_cast<QHelpEvent*>(event);
    const QListWidgetItem* item = list_->itemAt(help->pos());
    if (!item) return false;
    const QString text =
        ansi::FromUtf8(profile::ChannelMarkText(ansi::View(item->text()), encoding_()));
    if (text.isEmpty()) return false;
    QToolTip::showText(help->globalPos(), text, list_->viewport(), list_->visualItemRect(item));
    event->accept();
    return true;
  }

 private:
  QListWidget* list_;
  std::function<irc::TEncoding()> encoding_;
};

}  // namespace

std::vector<std::u16string> TProfileForm::ChannelNames() const {
  std::vector<std::u16string> names;
  names.reserve(static_cast<std::size_t>(CheckListBox1->count()));
  for (int i = 0; i < CheckListBox1->count(); ++i)
    names.emplace_back(ansi::View(CheckListBox1->item(i)->text()));
  return names;
}

void TProfileForm::Button1Click(QObject* Sender) {
  // A refused name throws; the typed text stays for correcting.
  const std::optional<profile::TChannelAdd> add =
      profile::AddChannel(ansi::View(Edit3->text()), ChannelNames());
  if (!add) return;
  // A name already in the list (apart from letter case) is not added again, and the marks the
  // user has set stay as they are.
  if (add->Existing < 0) {
    auto* item = new QListWidgetItem(ansi::FromUtf16(add->Name));
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Checked);
    CheckListBox1->addItem(item);
  }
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
  const std::vector<std::u16string> entries = profile::StartEntries(ChannelNames());
  // One batch for the whole list: the combo box takes it in a single insertion.
  QStringList items;
  items.reserve(static_cast<qsizetype>(entries.size()));
  for (const std::u16string& entry : entries) items << ansi::FromUtf16(entry);
  ComboBox3->clear();
  ComboBox3->addItems(items);
  ComboBox3->setCurrentIndex(profile::KeptStartEntry(entries, ansi::View(remembered)));
}

void TProfileForm::Edit1Change(QObject* /*Sender*/) {
  const profile::TSaveReadiness readiness = profile::SaveReadiness(
      ansi::View(Edit1->text()), static_cast<std::size_t>(CheckListBox1->count()));
  Button3->setEnabled(readiness.Ready);
  Button3->setToolTip(ansi::FromUtf8(readiness.Hint));
}

irc::TEncoding TProfileForm::ChosenEncoding() const {
  return RB6->isChecked() ? irc::TEncoding::Utf8 : irc::TEncoding::Iso2022Jp;
}

void TProfileForm::SetUpExtras() {
  // Reordering by mouse: entries move within the list and nothing comes in from outside. Each
  // entry moves whole, with its check mark and its mark.
  CheckListBox1->setDragEnabled(true);
  CheckListBox1->setDragDropMode(QAbstractItemView::InternalMove);
  CheckListBox1->setDefaultDropAction(Qt::MoveAction);
  CheckListBox1->setDropIndicatorShown(true);
  CheckListBox1->setIconSize(QSize(11, 11));
  QAbstractItemModel* model = CheckListBox1->model();
  connect(model, &QAbstractItemModel::rowsMoved, this,
          [this] { app::Guarded(this, [this] { RefreshStartList(); }); });
  connect(model, &QAbstractItemModel::rowsInserted, this,
          [this](const QModelIndex&, int first, int last) { MarkChannels(first, last); });
  new MarkTips(CheckListBox1, [this] { return ChosenEncoding(); });

  // The keys HexChat's users know, and Alt with the arrows as elsewhere; the list's own
  // Shift+arrow would only move the selection in a list of single selection.
  auto listKey = [this](QKeyCombination keys, auto action) {
    auto* shortcut = new QShortcut(QKeySequence(keys), CheckListBox1);
    shortcut->setContext(Qt::WidgetShortcut);
    connect(shortcut, &QShortcut::activated, this,
            [this, action] { app::Guarded(this, [action] { action(); }); });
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
    connect(shortcut, &QShortcut::activated, this, [this, button, handler] {
      if (button->isEnabled()) app::Guarded(this, [&] { (this->*handler)(button); });
    });
  };
  windowKey(Qt::ControlModifier | Qt::Key_S, Button3, &TProfileForm::Button3Click);
  windowKey(Qt::ControlModifier | Qt::Key_O, Button4, &TProfileForm::Button4Click);

  Button4->setToolTip(ansi::FromUtf8(profile::LoadButtonHint));
  CheckListBox1->setToolTip(ansi::FromUtf8(profile::ChannelListHint));
  if (auto* dial = DSE1->findChild<TDireDrawPanel*>())
    dial->setToolTip(ansi::FromUtf8(profile::DialHint));
  Edit1Change(this);

  // The start message's mark sits inside the field, so nothing around it moves.
  FMessageMark = Edit2->addAction(style()->standardIcon(QStyle::SP_MessageBoxWarning),
                                  QLineEdit::TrailingPosition);
  FMessageMark->setVisible(false);
  connect(Edit2, &QLineEdit::textChanged, this, [this] { MarkStartMessage(); });
  connect(ComboBox3, &QComboBox::currentIndexChanged, this, [this] { MarkStartMessage(); });
  connect(RB6, &QRadioButton::toggled, this, [this] {
    MarkChannels(0, CheckListBox1->count() - 1);
    MarkStartMessage();
  });
}

void TProfileForm::MoveSelectedChannel(int delta) {
  const QList<QListWidgetItem*> selected = CheckListBox1->selectedItems();
  if (selected.isEmpty()) return;
  QListWidgetItem* item = selected.front();
  const int row = CheckListBox1->row(item);
  const int target = row + delta;
  if (target < 0 || target >= CheckListBox1->count()) return;
  // A move of the model's row keeps the item itself, so its check mark, its selection and the
  // focus stay on it; the start list follows through rowsMoved.
  CheckListBox1->model()->moveRow(QModelIndex(), row, QModelIndex(),
                                  delta > 0 ? target + 1 : target);
  CheckListBox1->scrollToItem(item);
}

void TProfileForm::MarkChannels(int first, int last) {
  // The style draws its icon anew on every request, which costs more than a name's check: it is
  // fetched once, and only when an entry gains a mark (a load adds its rows one at a time).
  std::optional<QIcon> warning;
  const int chosen = MarkBit(ChosenEncoding());
  QAbstractItemModel* model = CheckListBox1->model();
  int changedFirst = last + 1, changedLast = first - 1;
  {
    // Each change of an item's icon would tell the view on its own, a round of the view's
    // handlers per entry; the view hears of the changed rows once, below.
    const QSignalBlocker quiet(model);
    for (int i = first; i <= last; ++i) {
      QListWidgetItem* item = CheckListBox1->item(i);
      QVariant marks = item->data(kMarksRole);
      // An entry new to the list is measured, once.
      if (!marks.isValid()) {
        marks = MarksOf(ansi::View(item->text()));
        item->setData(kMarksRole, marks);
      }
      const bool marked = (marks.toInt() & chosen) != 0;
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
  const QString channel = ComboBox3->currentIndex() > 0 ? ComboBox3->currentText() : QString();
  const QString message = Edit2->text();
  const QString text = ansi::FromUtf8(
      profile::StartMessageMarkText(ansi::View(channel), ansi::View(message), ChosenEncoding()));
  FMessageMark->setVisible(!text.isEmpty());
  FMessageMark->setToolTip(text);
  Edit2->setToolTip(text);
}
