#include "app/FProfile.h"

#include <qdrawutil.h>
#include <QComboBox>
#include <QCompleter>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShowEvent>
#include <QStylePainter>
#include <QStyledItemDelegate>
#include <limits>

#include "Components/dialspin/DialSpinEdit.h"
#include "app/Edit.h"
#include "app/ErrorBox.h"
#include "app/Startup.h"

TProfileForm* ProfileForm = nullptr;

// The icon lives in a resource of the window's static library, which the linker keeps only when
// something names it.
static void InitResources() {
  Q_INIT_RESOURCE(QuorvelSetup);
}

namespace {

// Rows of the check list are 13 pixels high, as in the rest of the window's lists.
class FixedRowHeight : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return {QStyledItemDelegate::sizeHint(option, index).width(), 13};
  }
};

template <typename Widget>
Widget* Make(QWidget* parent, const char* name, int left, int top, int width, int height) {
  auto* widget = new Widget(parent);
  widget->setObjectName(QString::fromLatin1(name));
  widget->setGeometry(left, top, width, height);
  return widget;
}

// Labels take the size of their text, as auto-sized labels do.
QLabel* MakeLabel(QWidget* parent, const char* name, const QString& caption, int left, int top) {
  auto* label = new QLabel(caption, parent);
  label->setObjectName(QString::fromLatin1(name));
  label->move(left, top);
  label->adjustSize();
  return label;
}

// A group box with its caption on the frame line, the line broken behind the caption. Qt's styles
// draw the frame below the caption instead, where the frame of the outer channel box then runs
// through the caption of the inner boxes placed at the window's positions.
class TGroupBox : public QGroupBox {
 public:
  using QGroupBox::QGroupBox;

 protected:
  void paintEvent(QPaintEvent* /*event*/) override {
    QStylePainter painter(this);
    const QFontMetrics metrics(font());
    const QString caption = title();
    constexpr int kCaptionLeft = 8;
    constexpr int kGap = 2;
    const QRect text(kCaptionLeft, 0, metrics.horizontalAdvance(caption), metrics.height());

    painter.save();
    if (!caption.isEmpty())
      painter.setClipRegion(QRegion(rect()).subtracted(text.adjusted(-kGap, 0, kGap, 0)));
    // An etched line, as the classic group box has it.
    qDrawShadeRect(&painter, rect().adjusted(0, metrics.height() / 2, 0, 0), palette(), true, 1, 0);
    painter.restore();
    painter.drawItemText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, palette(),
                         isEnabled(), caption, QPalette::WindowText);
  }
};

QGroupBox* MakeGroupBox(QWidget* parent, const char* name, const QString& caption, int left,
                        int top, int width, int height) {
  auto* box = Make<TGroupBox>(parent, name, left, top, width, height);
  box->setTitle(caption);
  return box;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption, int left,
                        int top, int width, int height) {
  auto* button = Make<QPushButton>(parent, name, left, top, width, height);
  button->setText(caption);
  // Enter and Esc do nothing special anywhere in the window.
  button->setAutoDefault(false);
  button->setDefault(false);
  return button;
}

QComboBox* MakeComboBox(QWidget* parent, const char* name, bool editable, int left, int top,
                        int width, int height) {
  auto* box = Make<QComboBox>(parent, name, left, top, width, height);
  box->setEditable(editable);
  // Typing into the server field never adds to its list.
  box->setInsertPolicy(QComboBox::NoInsert);
  return box;
}

}  // namespace

TProfileForm::TProfileForm(QWidget* parent) : QWidget(parent) {
  setWindowTitle(QStringLiteral("Quorvel サーバーセットアップ作成ツール"));
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
  // Where Tahoma is missing, DejaVu Sans stands in with the same height, so the controls keep
  // theirs. Japanese text comes from a Gothic face with proportional kana, so the labels keep the
  // widths the layout was drawn for; without it the system's own fallback draws them.
  QFont font(QStringLiteral("Tahoma"));
  font.setFamilies(
      {QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans"), QStringLiteral("IPAPGothic")});
  font.setPixelSize(11);
  setFont(font);
  setBackgroundRole(QPalette::Button);
  setAutoFillBackground(true);
  InitResources();
  setWindowIcon(QIcon(QStringLiteral(":/QuorvelSetup.png")));
  setFixedSize(431, 414);
  PlaceOnScreen();

  CreateControls();
  SetTabOrder();
  BindEvents();
  // The channel list takes drops of its own entries; a file dropped on it is still the window's.
  SetUpExtras();
  AcceptFileDrops();
  app::Guarded(this, [this] { FormCreate(this); });
}

void TProfileForm::PlaceOnScreen() {
  // The designed place is in pixels at 96 dots per inch, which a large scale factor pushes off
  // the screen's bottom right; the window then moves just enough to be whole on the screen.
  const QPoint designed(333, 292);
  QScreen* screen = QGuiApplication::screenAt(designed);
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (!screen) {
    move(designed);
    return;
  }
  // Before the window is shown its frame is unknown; a title bar and border of a usual size
  // stand in for it, and the real one is checked once the window is on the screen.
  QSize outer = frameGeometry().size();
  if (outer == size())
    outer += QSize(8, 8 + style()->pixelMetric(QStyle::PM_TitleBarHeight) * 3 / 2);
  move(app::FitOnScreen(screen->availableGeometry(), outer, designed));
}

void TProfileForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!event->spontaneous())
    QMetaObject::invokeMethod(
        this,
        [this] {
          if (QScreen* now = screen(); now && !now->availableGeometry().contains(frameGeometry()))
            PlaceOnScreen();
        },
        Qt::QueuedConnection);
}

TProfileForm::~TProfileForm() {
  app::Guarded(this, [this] { FormDestroy(this); });
}

void TProfileForm::CreateControls() {
  // In the order of the window's fields; positions and sizes in pixels at 96 dots per inch.
  Label1 = MakeLabel(this, "Label1", QStringLiteral("サーバーの系列"), 16, 52);
  ComboBox1 = MakeComboBox(this, "ComboBox1", false, 104, 48, 209, 21);
  Edit1 = Make<TEdit>(this, "Edit1", 104, 4, 249, 21);
  Label2 = MakeLabel(this, "Label2", QStringLiteral("チャンネル"), 360, 8);
  Label3 = MakeLabel(this, "Label3", QStringLiteral("つなぐ場所"), 16, 8);
  Label4 = MakeLabel(this, "Label4", QStringLiteral("インストール時に常に、一番上に表示されます。"),
                     104, 28);
  Label5 = MakeLabel(this, "Label5", QStringLiteral("接続先"), 16, 76);
  Label5->setVisible(false);
  Label6 = MakeLabel(this, "Label6", QStringLiteral("ポート"), 16, 104);

  // Limits before the value, so the value is kept within them.
  DSE1 = Make<TDialSpinEdit>(this, "DSE1", 104, 100, 77, 22);
  DSE1->SetDialIncrement(1);
  DSE1->SetIncrement(1);
  DSE1->SetMaxValue(65535);
  DSE1->SetMinValue(1);
  DSE1->SetValue(6667);
  DSE1->SetZeroSign("0");

  Label7 = MakeLabel(this, "Label7", QStringLiteral("文字コード"), 12, 132);
  RB6 = Make<QRadioButton>(this, "RB6", 104, 128, 113, 17);
  RB6->setText(QStringLiteral("UTF-8"));
  RB7 = Make<QRadioButton>(this, "RB7", 240, 128, 113, 17);
  RB7->setText(QStringLiteral("ISO-2022-JP"));
  RB7->setChecked(true);

  GroupBox1 = MakeGroupBox(this, "GroupBox1", QStringLiteral("入るチャンネル"), 4, 156, 425, 157);
  CheckListBox1 = Make<QListWidget>(GroupBox1, "CheckListBox1", 8, 20, 145, 129);
  CheckListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
  CheckListBox1->setSortingEnabled(false);
  CheckListBox1->setItemDelegate(new FixedRowHeight(CheckListBox1));
  GroupBox2 =
      MakeGroupBox(GroupBox1, "GroupBox2", QStringLiteral("チャンネルを追加"), 160, 12, 253, 57);
  Edit3 = Make<TEdit>(GroupBox2, "Edit3", 12, 20, 145, 21);
  Button1 = MakeButton(GroupBox2, "Button1", QStringLiteral("を追加"), 168, 20, 75, 25);
  GroupBox3 =
      MakeGroupBox(GroupBox1, "GroupBox3", QStringLiteral("チャンネルの削除"), 160, 72, 253, 53);
  Button2 = MakeButton(GroupBox3, "Button2", QStringLiteral("選択しているチャンネルを削除"), 16, 20,
                       225, 25);
  Label8 = MakeLabel(GroupBox1, "Label8",
                     QStringLiteral("チェックを付けたチャンネルに自動接続します。"), 162, 136);

  Button3 = MakeButton(this, "Button3", QStringLiteral("保存"), 340, 388, 91, 25);
  Button3->setEnabled(false);
  Button4 = MakeButton(this, "Button4", QStringLiteral("読み込み"), 4, 388, 75, 25);
  ComboBox2 = MakeComboBox(this, "ComboBox2", true, 104, 72, 209, 21);
  ComboBox2->setLineEdit(new TEdit);
  // Completion and Enter may pick a catalogue entry only where the letter case agrees too: the
  // server text stays exactly as typed or loaded.
  ComboBox2->completer()->setCaseSensitivity(Qt::CaseSensitive);

  const QString filter = QStringLiteral("Quorvel チャンネル設定ファイル(*.qchannel)|*.qchannel");
  OpenDialog1 = std::make_unique<TOpenDialog>();
  OpenDialog1->DefaultExt = QStringLiteral("qchannel");
  OpenDialog1->Filter = filter;
  SaveDialog1 = std::make_unique<TSaveDialog>();
  SaveDialog1->DefaultExt = QStringLiteral("qchannel");
  SaveDialog1->Filter = filter;

  GroupBox4 =
      MakeGroupBox(this, "GroupBox4", QStringLiteral("スタートチャンネル"), 4, 316, 405, 69);
  ComboBox3 = MakeComboBox(GroupBox4, "ComboBox3", false, 64, 16, 181, 21);
  Label9 = MakeLabel(GroupBox4, "Label9", QStringLiteral("チャンネル"), 12, 20);
  Label10 = MakeLabel(GroupBox4, "Label10", QStringLiteral("メッセージ"), 12, 40);
  Edit2 = Make<TEdit>(GroupBox4, "Edit2", 64, 40, 337, 21);

  // Text loaded from a file is never cut short, however long: a save would lose the rest.
  for (QLineEdit* edit : {Edit1, Edit2, ComboBox2->lineEdit()})
    edit->setMaxLength(std::numeric_limits<int>::max());
}

void TProfileForm::SetTabOrder() {
  // The server field comes after the buttons at the bottom, not after the group list.
  QWidget* const order[] = {ComboBox1, Edit1,   DSE1,    RB6,     RB7,       CheckListBox1, Edit3,
                            Button1,   Button2, Button3, Button4, ComboBox2, ComboBox3,     Edit2};
  for (std::size_t i = 0; i + 1 < std::size(order); ++i) setTabOrder(order[i], order[i + 1]);

  // Only the checked radio button is a tab stop; a click still moves the focus to either.
  auto tabStopFollowsCheck = [](QRadioButton* button) {
    button->setFocusPolicy(button->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
  };
  for (QRadioButton* button : {RB6, RB7}) {
    tabStopFollowsCheck(button);
    connect(button, &QRadioButton::toggled, button,
            [button, tabStopFollowsCheck] { tabStopFollowsCheck(button); });
  }
}

void TProfileForm::BindEvents() {
  // Every handler runs inside the guard: its exception ends in the error box, never in Qt.
  auto bind = [this](auto* source, auto signal, void (TProfileForm::*handler)(QObject*)) {
    connect(source, signal, this,
            [this, source, handler] { app::Guarded(this, [&] { (this->*handler)(source); }); });
  };
  // Only a pick by the user raises the group list's change; a selection made in code does not.
  bind(ComboBox1, &QComboBox::activated, &TProfileForm::ComboBox1Change);
  bind(Edit1, &QLineEdit::textChanged, &TProfileForm::Edit1Change);
  bind(Button1, &QPushButton::clicked, &TProfileForm::Button1Click);
  bind(Button2, &QPushButton::clicked, &TProfileForm::Button2Click);
  bind(Button3, &QPushButton::clicked, &TProfileForm::Button3Click);
  bind(Button4, &QPushButton::clicked, &TProfileForm::Button4Click);
}

void TProfileForm::FormCreate(QObject* /*Sender*/) {
  LoadServerCatalogue();
}

void TProfileForm::FormDestroy(QObject* /*Sender*/) {
  ServerList.reset();
}
