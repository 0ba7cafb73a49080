// What the window offers beyond its buttons: the channel list reordered by mouse and keys, the
// keyboard's ways to the buttons, hints on why saving is not possible yet, and marks on names
// and on a start message that IRC servers would cut or clients send differently. None of it
// changes what a save writes apart from the order the user gives the channels.
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QStyle>

#include "Components/dialspin/DialSpinEdit.h"
#include "Components/dialspin/PanelDialButton.h"
#include "app/ChannelExtras.h"
#include "app/ErrorBox.h"
#include "app/FProfile.h"
#include "profile/IrcRules.h"

namespace {

std::u16string_view View(const QString& text) {
  return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())};
}

QString EncodingName(irc::TEncoding encoding) {
  return encoding == irc::TEncoding::Utf8 ? QStringLiteral("UTF-8") : QStringLiteral("ISO-2022-JP");
}

QString KindName(irc::TCharKind kind) {
  switch (kind) {
    case irc::TCharKind::HalfWidthKatakana:
      return QStringLiteral("半角カタカナ");
    case irc::TCharKind::NecSpecial:
      return QStringLiteral("NEC 特殊文字");
    case irc::TCharKind::IbmExtension:
      return QStringLiteral("IBM 拡張文字");
    case irc::TCharKind::UserDefined:
      return QStringLiteral("外字");
    case irc::TCharKind::RawByte:
      return QStringLiteral("文字として読めないバイト");
    default:
      return QStringLiteral("Shift_JIS にない文字");
  }
}

// The character at index, a surrogate pair whole.
QString CharAt(const QString& text, std::size_t index) {
  const auto i = static_cast<qsizetype>(index);
  return text.mid(i, text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1);
}

}  // namespace

namespace app {

QString ChannelMarkText(const QString& name, irc::TEncoding encoding) {
  const irc::TNameCheck check = irc::CheckChannelName(View(name), encoding);
  if (!check.Warns()) return {};
  QStringList lines;
  lines
      << QStringLiteral("%1 で %2 バイトです。").arg(EncodingName(encoding)).arg(check.wire.bytes);
  if (check.tooLong)
    lines << QStringLiteral("%1 バイトを超えるチャンネル名は、サーバーが切り詰めることがあります。")
                 .arg(irc::MaxChannelNameBytes);
  if (check.outsideJis) {
    const QString what =
        check.wire.outsideKind == irc::TCharKind::RawByte
            ? KindName(check.wire.outsideKind)
            : QStringLiteral("「%1」(%2)")
                  .arg(CharAt(name, check.wire.firstOutside), KindName(check.wire.outsideKind));
    lines << QStringLiteral(
                 "%1は JIS X 0208 にない文字です。クライアントによって送り方が異なり、"
                 "別のチャンネルに入ることがあります。")
                 .arg(what);
  }
  return lines.join(QLatin1Char('\n'));
}

QString StartMessageMarkText(const QString& channel, const QString& message,
                             irc::TEncoding encoding) {
  const std::size_t bytes = irc::StartLineBytes(View(channel), View(message), encoding);
  if (irc::FitsOneLine(bytes)) return {};
  return QStringLiteral(
             "開始メッセージが IRC の 1 行に収まりません。「PRIVMSG <チャンネル> :」と改行を"
             "含めて %1 で %2 バイトです (上限 %3 バイト)。")
      .arg(EncodingName(encoding))
      .arg(bytes)
      .arg(irc::MaxLineBytes);
}

QString RefusalText(const QString& name) {
  const irc::TNameRefusal refusal = irc::RefuseChannelName(View(name));
  switch (refusal.fault) {
    case irc::TNameFault::None:
      return {};
    case irc::TNameFault::OnlyPrefix:
      return QStringLiteral("チャンネル名が「%1」だけです。続けて名前を入力してください。")
          .arg(name);
    case irc::TNameFault::Blank:
      return QStringLiteral("チャンネル名に空白は使えません。");
    case irc::TNameFault::Comma:
      return QStringLiteral("チャンネル名にカンマ (,) は使えません。");
    case irc::TNameFault::Bell:
      return QStringLiteral("チャンネル名に制御文字 BEL (7) は使えません。");
    case irc::TNameFault::Nul:
      return QStringLiteral("チャンネル名に制御文字 NUL (0) は使えません。");
    case irc::TNameFault::CarriageReturn:
      return QStringLiteral("チャンネル名に改行 (CR) は使えません。");
    case irc::TNameFault::LineFeed:
      return QStringLiteral("チャンネル名に改行 (LF) は使えません。");
  }
  return {};
}

}  // namespace app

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

  Button4->setToolTip(QStringLiteral("チャンネル設定ファイルを読み込みます (Ctrl+O)"));
  if (auto* dial = DSE1->findChild<TDireDrawPanel*>())
    dial->setToolTip(QStringLiteral("上下にドラッグするとポート番号が変わります。"));
  HintSaveButton();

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
  const QIcon warning = style()->standardIcon(QStyle::SP_MessageBoxWarning);
  const irc::TEncoding encoding = ChosenEncoding();
  for (int i = first; i <= last; ++i) {
    QListWidgetItem* item = CheckListBox1->item(i);
    const QString text = app::ChannelMarkText(item->text(), encoding);
    // Items unchanged are left alone, so a change of encoding redraws only what changes.
    if (item->toolTip() == text) continue;
    item->setToolTip(text);
    item->setIcon(text.isEmpty() ? QIcon() : warning);
  }
}

void TProfileForm::MarkStartMessage() {
  if (!FMessageMark) return;
  const QString channel = ComboBox3->currentIndex() > 0 ? ComboBox3->currentText() : QString();
  const QString text = app::StartMessageMarkText(channel, Edit2->text(), ChosenEncoding());
  FMessageMark->setVisible(!text.isEmpty());
  FMessageMark->setToolTip(text);
  Edit2->setToolTip(text);
}

void TProfileForm::HintSaveButton() {
  const bool noName = Edit1->text().isEmpty();
  const bool noChannel = CheckListBox1->count() == 0;
  QString hint;
  if (noName && noChannel)
    hint = QStringLiteral(
        "保存するには、つなぐ場所の名前を入力し、チャンネルを 1 つ以上追加してください。");
  else if (noName)
    hint = QStringLiteral("保存するには、つなぐ場所の名前を入力してください。");
  else if (noChannel)
    hint = QStringLiteral("保存するには、チャンネルを 1 つ以上追加してください。");
  else
    hint = QStringLiteral("チャンネル設定ファイルに保存します (Ctrl+S)");
  Button3->setToolTip(hint);
}
