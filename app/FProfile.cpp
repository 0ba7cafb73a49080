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
#include <map>
#include <stdexcept>
#include <type_traits>

#include "Components/ansitext/AnsiText.h"
#include "Components/dialspin/DialSpinEdit.h"
#include "app/Edit.h"
#include "app/ErrorBox.h"
#include "app/Guard.h"
#include "app/Startup.h"
#include "profile/Encodings.h"
#include "profile/FormLayout.h"
#include "profile/Texts.h"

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
Widget* Make(QWidget* parent, const profile::TControlLayout& control) {
  auto* widget = new Widget(parent);
  widget->setGeometry(control.Left, control.Top, control.Width, control.Height);
  return widget;
}

// The control's object name, by which tests find it.
QString ObjectName(profile::TControl control) {
  const std::string_view name = profile::ControlName(control);
  return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

QString Caption(const profile::TControlLayout& control) {
  return ansi::FromUtf8(control.Caption);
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

QWidget* CreateControl(const profile::TControlLayout& control, QWidget* parent) {
  using Kind = profile::TControlKind;
  switch (control.Kind) {
    case Kind::Label: {
      // Labels take the size of their text, as auto-sized labels do.
      auto* label = new QLabel(Caption(control), parent);
      label->move(control.Left, control.Top);
      label->adjustSize();
      return label;
    }
    case Kind::Edit:
      return Make<TEdit>(parent, control);
    case Kind::DropDownList:
    case Kind::DropDown: {
      auto* box = Make<QComboBox>(parent, control);
      box->setEditable(control.Kind == Kind::DropDown);
      // Typing into the server field never adds to its list.
      box->setInsertPolicy(QComboBox::NoInsert);
      return box;
    }
    case Kind::SpinEdit:
      return Make<TDialSpinEdit>(parent, control);
    case Kind::RadioButton: {
      auto* button = Make<QRadioButton>(parent, control);
      button->setText(Caption(control));
      button->setChecked(control.Checked);
      return button;
    }
    case Kind::GroupBox: {
      auto* box = Make<TGroupBox>(parent, control);
      box->setTitle(Caption(control));
      return box;
    }
    case Kind::CheckListBox:
      return Make<QListWidget>(parent, control);
    case Kind::Button: {
      auto* button = Make<QPushButton>(parent, control);
      button->setText(Caption(control));
      // Enter and Esc do nothing special anywhere in the window.
      button->setAutoDefault(false);
      button->setDefault(false);
      return button;
    }
  }
  throw std::logic_error("a control of no known kind");
}

}  // namespace

TProfileForm::TProfileForm(QWidget* parent) : QWidget(parent) {
  const profile::TWindowLayout& layout = profile::WindowLayout();
  setWindowTitle(ansi::FromUtf8(layout.Caption));
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
  // Where Tahoma is missing, DejaVu Sans stands in with the same height, so the controls keep
  // theirs. Japanese text comes from a Gothic face with proportional kana, so the labels keep the
  // widths the layout was drawn for; without it the system's own fallback draws them.
  QFont font(ansi::FromUtf8(layout.FontFace));
  font.setFamilies({ansi::FromUtf8(layout.FontFace), QStringLiteral("DejaVu Sans"),
                    QStringLiteral("IPAPGothic")});
  font.setPixelSize(layout.FontPixelHeight);
  setFont(font);
  setBackgroundRole(QPalette::Button);
  setAutoFillBackground(true);
  InitResources();
  setWindowIcon(QIcon(QStringLiteral(":/QuorvelSetup.png")));
  CreateClientArea();
  FitToScreen(DesignedScreen());
  PlaceOnScreen();

  CreateControls();
  SetTabOrder();
  BindEvents();
  // The channel list takes drops of its own entries; a file dropped on it is still the window's.
  SetUpExtras();
  AcceptFileDrops();
  app::Guarded(this, [this] { FormCreate(this); });
}

TProfileForm::~TProfileForm() {
  // The controls go with the window after this, and tell of it as they go: there is nothing
  // left for the model to hear, nor for it to draw on.
  FShowing = true;
  FModel.SetListener(nullptr);
  // By the time they go, this is only a QWidget: a handler of this window's must not run then,
  // not even to find it has nothing to do.
  for (QObject* child : findChildren<QObject*>())
    QObject::disconnect(child, nullptr, this, nullptr);
  app::Guarded(this, [this] { FormDestroy(this); });
}

void TProfileForm::CreateControls() {
  // Every control from the layout table, parents first; the table's captions, positions and
  // sizes are in pixels at 96 dots per inch.
  std::map<profile::TControl, QWidget*> made;
  for (const profile::TControlLayout& control : profile::FormLayout()) {
    QWidget* parent = control.Parent ? made.at(*control.Parent) : FClient;
    QWidget* widget = CreateControl(control, parent);
    widget->setObjectName(ObjectName(control.Id));
    if (!control.Visible) widget->setVisible(false);
    if (!control.Enabled) widget->setEnabled(false);
    made[control.Id] = widget;
  }
  auto bind = [&made](auto*& field, profile::TControl name) {
    field = static_cast<std::remove_reference_t<decltype(field)>>(made.at(name));
  };
  bind(Label1, profile::TControl::Label1);
  bind(ComboBox1, profile::TControl::ComboBox1);
  bind(Edit1, profile::TControl::Edit1);
  bind(Label2, profile::TControl::Label2);
  bind(Label3, profile::TControl::Label3);
  bind(Label4, profile::TControl::Label4);
  bind(Label5, profile::TControl::Label5);
  bind(Label6, profile::TControl::Label6);
  bind(DSE1, profile::TControl::DSE1);
  bind(Label7, profile::TControl::Label7);
  bind(RB6, profile::TControl::RB6);
  bind(RB7, profile::TControl::RB7);
  bind(GroupBox1, profile::TControl::GroupBox1);
  bind(CheckListBox1, profile::TControl::CheckListBox1);
  bind(GroupBox2, profile::TControl::GroupBox2);
  bind(Edit3, profile::TControl::Edit3);
  bind(Button1, profile::TControl::Button1);
  bind(GroupBox3, profile::TControl::GroupBox3);
  bind(Button2, profile::TControl::Button2);
  bind(Label8, profile::TControl::Label8);
  bind(Button3, profile::TControl::Button3);
  bind(Button4, profile::TControl::Button4);
  bind(ComboBox2, profile::TControl::ComboBox2);
  bind(GroupBox4, profile::TControl::GroupBox4);
  bind(ComboBox3, profile::TControl::ComboBox3);
  bind(Label9, profile::TControl::Label9);
  bind(Label10, profile::TControl::Label10);
  bind(Edit2, profile::TControl::Edit2);

  // What a screen reader reads for each control where its caption does not say it: a label
  // beside a field becomes its buddy, which names it (and labels a combo box, whose name is its
  // value); a list or a box is named by a caption; a note beside a control describes it.
  for (const profile::TControlName& name : profile::ControlNames()) {
    QWidget* control = made.at(name.Control);
    if (name.NamedBy) {
      if (auto* label = qobject_cast<QLabel*>(made.at(*name.NamedBy)))
        label->setBuddy(control);
      else
        control->setAccessibleName(Caption(profile::Control(*name.NamedBy)));
    }
    if (name.DescribedBy)
      control->setAccessibleDescription(Caption(profile::Control(*name.DescribedBy)));
  }

  // Limits before the value, so the value is kept within them.
  const profile::TPortField& port = profile::PortField();
  DSE1->SetDialIncrement(port.DialIncrement);
  DSE1->SetIncrement(port.Increment);
  DSE1->SetMaxValue(port.MaxValue);
  DSE1->SetMinValue(port.MinValue);
  DSE1->SetValue(port.Value);
  DSE1->SetZeroSign(std::string(port.ZeroSign));

  CheckListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
  CheckListBox1->setSortingEnabled(false);
  CheckListBox1->setItemDelegate(new FixedRowHeight(CheckListBox1));

  ComboBox2->setLineEdit(new TEdit);
  // Completion and Enter may pick a catalogue entry only where the letter case agrees too: the
  // server text stays exactly as typed or loaded.
  ComboBox2->completer()->setCaseSensitivity(Qt::CaseSensitive);

  const QString filter = ansi::FromUtf8(profile::FileFilter());
  const QString extension = ansi::FromUtf8(profile::FileExtension);
  OpenDialog1 = std::make_unique<TOpenDialog>();
  OpenDialog1->DefaultExt = extension;
  OpenDialog1->Filter = filter;
  SaveDialog1 = std::make_unique<TSaveDialog>();
  SaveDialog1->DefaultExt = extension;
  SaveDialog1->Filter = filter;

  // Text loaded from a file is never cut short, however long: a save would lose the rest.
  for (QLineEdit* edit : {Edit1, Edit2, ComboBox2->lineEdit()})
    edit->setMaxLength(std::numeric_limits<int>::max());
}

QRadioButton* TProfileForm::EncodingButton(irc::TEncoding encoding) const {
  return findChild<QRadioButton*>(ObjectName(profile::EncodingRow(encoding).Control));
}

void TProfileForm::SetTabOrder() {
  QWidget* previous = nullptr;
  for (const profile::TControl name : profile::TabOrder()) {
    auto* widget = findChild<QWidget*>(ObjectName(name));
    if (previous) setTabOrder(previous, widget);
    previous = widget;
  }

  // Only the checked radio button is a tab stop; a click still moves the focus to either.
  auto tabStopFollowsCheck = [](QRadioButton* button) {
    button->setFocusPolicy(button->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
  };
  for (const profile::TEncodingRow& row : profile::Encodings()) {
    QRadioButton* button = EncodingButton(row.Encoding);
    tabStopFollowsCheck(button);
    app::Connect(button, &QRadioButton::toggled, this,
                 [button, tabStopFollowsCheck] { tabStopFollowsCheck(button); });
  }
}

void TProfileForm::BindEvents() {
  auto bind = [this](auto* source, auto signal, void (TProfileForm::*handler)(QObject*)) {
    app::Connect(source, signal, this, [this, source, handler] { (this->*handler)(source); });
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
  FModel.SetCatalogue(nullptr);
  ServerList.reset();
}
