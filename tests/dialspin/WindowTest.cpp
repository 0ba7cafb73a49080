// The spin edit as a window: its children and their layout, keys, focus, clipboard and the dial
// drag, driven by real key and mouse events.
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QSpontaneKeyEvent>
#include <QTest>
#include <QWheelEvent>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "Components/dialspin/PanelDialButton.h"
#include "tests/dialspin/SpinTestSupport.h"

namespace {

// The program's port field, 77 by 22 at 104, 100 in a window with the program's font, and a
// second edit to move the focus to.
class PortField : public testing::Test {
 protected:
  // An assertion that fails fatally inside NewWindow while SetUp runs keeps the test body from
  // starting. Table-driven tests call NewWindow again themselves for a fresh field per case.
  void SetUp() override { NewWindow(); }

  // A new window with a fresh port field, active, the focus on the other field.
  void NewWindow() {
    // Assigning the new window deletes the previous one with its children, so the old edit and
    // other pointers dangle until they are set again below. A test that calls NewWindow must set
    // its handlers on the new edit afterwards.
    window = std::make_unique<QWidget>();
    // The layout numbers in these tests depend on the font height, so the font is set before the
    // edit is created and shown.
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    window->setFont(font);
    window->resize(300, 200);
    // Created before the other field, which fixes the tab order: Tab in this edit goes on to the
    // other field, and Tab there wraps round to this edit. TypeOver and Leave rely on it.
    edit = new TDialSpinEdit(window.get());
    edit->setGeometry(104, 100, 77, 22);
    ConfigureAsPort(*edit);
    other = new QLineEdit(window.get());
    other->setGeometry(10, 10, 60, 21);
    window->show();
    window->activateWindow();
    // Key events and focus need an active window, and activation arrives asynchronously, so the
    // focus is set after this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    other->setFocus();
  }

  void TearDown() override {
    // No drag may outlive its test.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    while (QGuiApplication::overrideCursor() != nullptr) QGuiApplication::restoreOverrideCursor();
  }

  // Looks the arrows up afresh on each call, so the result belongs to the current edit even after
  // NewWindow. It is null if there is no such child, which the layout test asserts first.
  TUpDown* UpDown() const { return edit->findChild<TUpDown*>(); }
  TDireDrawPanel* Dial() const { return edit->findChild<TDireDrawPanel*>(); }
  // A child's place in the edit's client coordinates.
  QRect InClient(const QWidget* child) const {
    // A child's geometry is relative to the edit's outer corner, so the border is subtracted. This
    // holds for direct children of the edit. With a 2 pixel border, a child at 51, 1 comes out as
    // 49, -1.
    return child->geometry().translated(-edit->ClientRect().topLeft());
  }
  static Qt::CursorShape OverrideShape() {
    const QCursor* cursor = QGuiApplication::overrideCursor();
    // CustomCursor stands for "no override cursor" here, which keeps it distinct from the split
    // cursor the drag tests expect.
    return cursor != nullptr ? cursor->shape() : Qt::CustomCursor;
  }
  // Enters the edit with Tab, which selects its text, and types over it.
  void TypeOver(const QString& text) {
    QTest::keyClick(other, Qt::Key_Tab);
    EXPECT_TRUE(edit->hasFocus());
    // Typing an empty string sends no key and would leave the selected text in place, so an empty
    // case deletes the selection instead.
    if (text.isEmpty())
      QTest::keyClick(edit, Qt::Key_Delete);
    else
      QTest::keyClicks(edit, text);
  }
  void Leave() {
    // Tab moves the focus within the same window, which makes the edit run its exit handling.
    // Activating another window does not, as a later test shows.
    QTest::keyClick(edit, Qt::Key_Tab);
    EXPECT_TRUE(other->hasFocus());
  }

  std::unique_ptr<QWidget> window;
  // Owned by the window as its child, like the other field; neither may be deleted or used once
  // the window is replaced.
  TDialSpinEdit* edit = nullptr;
  QLineEdit* other = nullptr;
};

// ---- layout

TEST_F(PortField, ShowsItsValueWithTheArrowsAndTheDialAtTheRightEnd) {
  EXPECT_EQ(edit->geometry(), QRect(104, 100, 77, 22));
  // The sunken border takes 2 pixels on each side: 77 - 4 = 73 and 22 - 4 = 18.
  EXPECT_EQ(edit->ClientRect().size(), QSize(73, 18));
  EXPECT_EQ(edit->text(), "6667");
  ASSERT_NE(UpDown(), nullptr);
  ASSERT_NE(Dial(), nullptr);
  // From the right, the dial takes 9 of the 73 client pixels and starts at 64, and the arrows take
  // 15 more and start at 49. The arrows reach 1 pixel beyond the client area at top and bottom, so
  // 18 becomes 20.
  EXPECT_EQ(InClient(UpDown()), QRect(49, -1, 15, 20));
  EXPECT_EQ(InClient(Dial()), QRect(64, 0, 9, 18));
  // The text stops 2 pixels before the arrows, which begin at 49.
  EXPECT_EQ(edit->TextRect(), QRect(0, 0, 47, 19));
  EXPECT_TRUE(UpDown()->isVisible());
  EXPECT_TRUE(Dial()->isVisible());
  // This is the range of the arrows' own step counter, separate from the limits 1 and 65535 of the
  // edit's value.
  EXPECT_EQ(UpDown()->Min(), -32768);
  EXPECT_EQ(UpDown()->Max(), 32767);
  EXPECT_EQ(UpDown()->Position(), 0);
}

// The focus stays on the other field, so no caret or selection can show up as a difference between
// the two pictures.
TEST_F(PortField, TextStandsRightAlignedAgainstTheArrows) {
  // The ink of the digits, found by painting the field with and without its text.
  const QImage withText = edit->grab().toImage();
  edit->setText(QString());
  const QImage empty = edit->grab().toImage();
  const QPoint origin = edit->ClientRect().topLeft();
  int left = -1;
  int right = -1;
  for (int y = 0; y < withText.height(); ++y)
    for (int x = 0; x < withText.width(); ++x)
      if (withText.pixel(x, y) != empty.pixel(x, y)) {
        // The picture covers the whole widget with its border, so the column is shifted to client
        // coordinates before it is compared with the text area.
        const int clientX = x - origin.x();
        if (left < 0 || clientX < left) left = clientX;
        right = std::max(right, clientX);
      }
  // Left stays -1 if the two pictures are identical. Without this check, the upper bound on the
  // right edge would hold for a field that paints nothing.
  ASSERT_GE(left, 0) << "no text painted";
  EXPECT_LT(right, 47);
  // The last digit has to end within 5 pixels of the text area's right end at 47, while the left
  // edge check rules out text that begins at the left border.
  EXPECT_GE(right, 47 - 5);
  EXPECT_GT(left, 5);
}

// The flat border is 1 pixel wide, so the client area grows to 75 by 20 and the dial moves to 75 -
// 9 = 66. The arrows start at 53 and end at 68, so they run 2 pixels under or over the dial's left
// edge, and the text ends 4 pixels before them.
TEST_F(PortField, ChildrenKeepTheirWidthsWithAFlatBorder) {
  edit->SetCtl3D(false);
  EXPECT_EQ(edit->ClientRect(), QRect(1, 1, 75, 20));
  EXPECT_EQ(InClient(UpDown()), QRect(53, 1, 15, 19));
  EXPECT_EQ(InClient(Dial()), QRect(66, 0, 9, 20));
  EXPECT_EQ(edit->TextRect(), QRect(0, 0, 49, 21));
}

TEST_F(PortField, NeverLowerThanItsMinimumHeight) {
  EXPECT_EQ(edit->MinimumHeight(), 22);
  // The height asked for is raised to the minimum, and the children are laid out for 22, not for
  // 12.
  edit->resize(77, 12);
  EXPECT_EQ(edit->height(), 22);
  EXPECT_EQ(InClient(UpDown()), QRect(49, -1, 15, 20));
  // Client size is 116 by 26 here: the dial starts at 116 - 9 = 107, the arrows at 107 - 15 = 92,
  // and both follow the new height.
  edit->resize(120, 30);
  EXPECT_EQ(edit->size(), QSize(120, 30));
  EXPECT_EQ(InClient(Dial()), QRect(107, 0, 9, 26));
  EXPECT_EQ(InClient(UpDown()), QRect(92, -1, 15, 28));
}

TEST_F(PortField, FitsItsHeightToTheFontWhenFirstShown) {
  // The font's height plus the borders gives 21, which the minimum raises to 22.
  auto* sized = new TDialSpinEdit(window.get());
  sized->setGeometry(10, 40, 77, 40);
  auto* fixed = new TDialSpinEdit(window.get());
  // With automatic sizing off the height of 40 is kept, so this edit is the control for the one
  // beside it.
  fixed->SetAutoSize(false);
  fixed->setGeometry(10, 90, 77, 40);
  // Children added to a window that is already visible stay hidden until they are shown
  // explicitly, and the height is fitted at that moment.
  sized->show();
  fixed->show();
  EXPECT_EQ(sized->height(), 22);
  EXPECT_EQ(fixed->height(), 40);
  // Laid out for the height it ended with.
  const QPoint origin = sized->ClientRect().topLeft();
  EXPECT_EQ(sized->findChild<TUpDown*>()->geometry().translated(-origin), QRect(49, -1, 15, 20));
  EXPECT_EQ(sized->findChild<TDireDrawPanel*>()->geometry().translated(-origin),
            QRect(64, 0, 9, 18));
}

// ---- arrows and keys

TEST_F(PortField, ArrowsStepOncePerClickAndResetTheirPosition) {
  std::vector<QObject*> senders;
  edit->OnUpDownChanging = [&](QObject* sender, TShiftState shift, TUDBtnType) {
    // The handler receives the edit as its sender, although the mouse events go to the arrows
    // inside it.
    senders.push_back(sender);
    EXPECT_TRUE(shift.Contains(ssLeft));
  };
  // The arrows are 20 pixels high: a point at 4 falls on the upper button and one at 15 on the
  // lower.
  QTest::mouseClick(UpDown(), Qt::LeftButton, {}, QPoint(7, 4));
  EXPECT_EQ(edit->text(), "6668");
  QTest::mouseClick(UpDown(), Qt::LeftButton, {}, QPoint(7, 15));
  QTest::mouseClick(UpDown(), Qt::LeftButton, {}, QPoint(7, 15));
  EXPECT_EQ(edit->text(), "6666");
  QTest::mouseClick(UpDown(), Qt::RightButton, {}, QPoint(7, 4));
  EXPECT_EQ(edit->text(), "6666");
  // Three announcements for four clicks: one up and two down with the left button, while the right
  // click neither steps nor announces.
  EXPECT_EQ(senders, std::vector<QObject*>(3, edit));
  // Position counts the steps of the current press and returns to 0 on release, so a long series
  // of clicks cannot run into the end of the arrows' range.
  EXPECT_EQ(UpDown()->Position(), 0);

  edit->SetValue(65535);
  QTest::mouseClick(UpDown(), Qt::LeftButton, {}, QPoint(7, 4));
  EXPECT_EQ(edit->text(), "65535");
  EXPECT_EQ(senders.size(), 4u);  // announced even where the limit holds the value
  edit->SetValue(1);
  QTest::mouseClick(UpDown(), Qt::LeftButton, {}, QPoint(7, 15));
  EXPECT_EQ(edit->text(), "1");
}

TEST_F(PortField, AHeldArrowRepeatsUntilReleased) {
  QTest::mousePress(UpDown(), Qt::LeftButton, {}, QPoint(7, 4));
  EXPECT_EQ(edit->Value(), 6668);
  // The press itself makes the first step, before any repeat.
  EXPECT_EQ(UpDown()->Position(), 1);
  // Going above 6670 takes at least three repeats after the first step to 6668. The 5 seconds are
  // an upper bound, as the wait ends once the condition holds.
  EXPECT_TRUE(QTest::qWaitFor([&] { return edit->Value() > 6670; }, 5000));
  const std::int64_t held = edit->Value();
  // While the arrow is held, Position equals the distance from the starting value 6667, one for
  // each step.
  EXPECT_EQ(UpDown()->Position(), held - 6667);
  QTest::mouseRelease(UpDown(), Qt::LeftButton, {}, QPoint(7, 4));
  EXPECT_EQ(UpDown()->Position(), 0);
  QTest::qWait(3 * TUpDown::RepeatInterval);
  EXPECT_EQ(edit->Value(), held);
}

TEST_F(PortField, AHeldArrowStopsWhenItsReleaseIsLost) {
  QWidget elsewhere;
  elsewhere.setGeometry(400, 400, 50, 50);
  QTest::mousePress(UpDown(), Qt::LeftButton, {}, QPoint(7, 4));
  ASSERT_EQ(edit->Value(), 6668);
  // Another window takes the pointer and the keyboard; no release reaches the arrow.
  elsewhere.show();
  elsewhere.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
  // Read after the activation instead of expecting 6668, because repeats may have come while the
  // wait ran the event loop.
  const std::int64_t stopped = edit->Value();
  EXPECT_EQ(UpDown()->Position(), 0) << "ended as a release ends it";
  // Long enough for the initial delay and several repeats, so an arrow still held would show
  // itself by changing the value.
  QTest::qWait(TUpDown::RepeatDelay + 3 * TUpDown::RepeatInterval);
  EXPECT_EQ(edit->Value(), stopped);
}

// Tests the arrows alone, without an edit that resets their position. From 32766 the first click
// reaches 32767 and the second finds no room, so it reports nothing; the lower end mirrors this.
// Four clicks thus give two reports, and SetPosition gives none.
TEST(UpDownArrows, StopAtTheEndsOfTheirRange) {
  QWidget window;
  TUpDown arrows(&window);
  arrows.setGeometry(0, 0, 15, 20);
  arrows.SetMin(-32768);
  arrows.SetMax(32767);
  window.show();
  std::vector<TUDBtnType> clicks;
  arrows.OnClick = [&](QObject*, TUDBtnType button) { clicks.push_back(button); };
  arrows.SetPosition(32766);
  QTest::mouseClick(&arrows, Qt::LeftButton, {}, QPoint(7, 4));
  QTest::mouseClick(&arrows, Qt::LeftButton, {}, QPoint(7, 4));
  EXPECT_EQ(arrows.Position(), 32767);
  arrows.SetPosition(-32767);
  QTest::mouseClick(&arrows, Qt::LeftButton, {}, QPoint(7, 15));
  QTest::mouseClick(&arrows, Qt::LeftButton, {}, QPoint(7, 15));
  EXPECT_EQ(arrows.Position(), -32768);
  EXPECT_EQ(clicks, (std::vector<TUDBtnType>{btNext, btPrev}));
}

// The recorded order shows that the step is finished when the key handler runs: it already reads
// 6668 after Up. At 65535 the step is still announced though the text stays, and SetValue adds no
// entry to the list.
TEST_F(PortField, UpAndDownKeysStepBeforeTheKeyEvent) {
  QTest::keyClick(other, Qt::Key_Tab);
  std::vector<std::string> events;
  edit->OnUpDownChanging = [&](QObject* sender, TShiftState, TUDBtnType button) {
    EXPECT_EQ(sender, edit);
    events.push_back(button == btNext ? "step up" : "step down");
  };
  edit->OnKeyDown = [&](QObject*, int& key, TShiftState) {
    events.push_back("key " + edit->text().toStdString());
    EXPECT_TRUE(key == Qt::Key_Up || key == Qt::Key_Down);
  };
  QTest::keyClick(edit, Qt::Key_Up);
  QTest::keyClick(edit, Qt::Key_Down);
  QTest::keyClick(edit, Qt::Key_Down);
  edit->SetValue(65535);
  QTest::keyClick(edit, Qt::Key_Up);
  const std::vector<std::string> expected = {"step up",   "key 6668", "step down", "key 6667",
                                             "step down", "key 6666", "step up",   "key 65535"};
  EXPECT_EQ(events, expected);
  EXPECT_TRUE(edit->hasFocus());
}

TEST_F(PortField, RefusedCharactersSoundTheAlertAndNeverReachTheKeyPressEvent) {
  BeepCounter beeps;
  QTest::keyClick(other, Qt::Key_Tab);
  std::string pressed;
  // Records what gets past the filter; a refused character must not appear here.
  edit->OnKeyPress = [&](QObject*, char& key) { pressed += key; };
  QTest::keyClick(edit, Qt::Key_End);
  // The 1 is accepted, while the letter, the point and a minus behind the digits are refused. With
  // Return that makes four alerts.
  QTest::keyClicks(edit, "1a.-");
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_EQ(edit->text(), "66671");
  EXPECT_EQ(pressed, "1");
  EXPECT_EQ(beeps.Count(), 4);

  // At the start of the text the minus is accepted, giving -66671, and Backspace takes it away
  // again. Backspace passes through the same event as the character \b.
  QTest::keyClick(edit, Qt::Key_Home);
  QTest::keyClicks(edit, "-");
  QTest::keyClick(edit, Qt::Key_Backspace);
  EXPECT_EQ(edit->text(), "66671");
  EXPECT_EQ(pressed, "1-\b");
  EXPECT_EQ(beeps.Count(), 4);
}

TEST_F(PortField, ComposedTextPassesTheSameFilter) {
  BeepCounter beeps;
  QTest::keyClick(other, Qt::Key_Tab);
  QTest::keyClick(edit, Qt::Key_End);
  QInputMethodEvent composed(QString(), {});
  // Both digits are kept and the character between them is dropped with one alert, so 6667 becomes
  // 666712. A paste is treated differently: there one bad character refuses the whole text.
  composed.setCommitString(QStringLiteral("1ア2"));
  QApplication::sendEvent(edit, &composed);
  EXPECT_EQ(edit->text(), "666712");
  EXPECT_EQ(beeps.Count(), 1);
}

// The field takes no double-byte character, so an input method left on has nothing to give it:
// keys reach it as typed, and the next field has the input method again.
TEST_F(PortField, TheInputMethodIsOffWhileTheFieldHasTheFocus) {
  const auto inputMethodOn = [] {
    // Asks whichever object has the focus, so the same query answers for the other field or the
    // edit, depending on where the focus is.
    return QInputMethod::queryFocusObject(Qt::ImEnabled, QVariant()).toBool();
  };
  EXPECT_TRUE(inputMethodOn()) << "in the other field";
  QTest::keyClick(other, Qt::Key_Tab);
  ASSERT_TRUE(edit->hasFocus());
  EXPECT_FALSE(inputMethodOn());
  // A plain edit turns the input method on again whenever it becomes writable.
  edit->SetReadOnly(true);
  edit->SetReadOnly(false);
  EXPECT_FALSE(inputMethodOn()) << "after a spell of read-only";
  Leave();
  EXPECT_TRUE(inputMethodOn()) << "back in the other field";
}

TEST_F(PortField, KeyPressHandlerCanReplaceOrDropTheCharacter) {
  QTest::keyClick(other, Qt::Key_Tab);
  QTest::keyClick(edit, Qt::Key_End);
  // The key is passed by reference: a changed value is inserted in place of the typed one, and a
  // zero drops it. Typing 123 therefore adds 9 and 3, and 6667 becomes 666793.
  edit->OnKeyPress = [](QObject*, char& key) {
    if (key == '1') key = '9';
    if (key == '2') key = '\0';
  };
  QTest::keyClicks(edit, "123");
  EXPECT_EQ(edit->text(), "666793");
}

// ---- focus

struct LeavingCase {
  // An empty string means the field is cleared, as TypeOver deletes the selection in that case.
  QString typed;
  // The text after leaving can differ from the written form of the value: 007 stays while the
  // value is 7.
  QString text;
  std::int64_t value;
};

TEST_F(PortField, LeavingBringsTheValueWithinItsLimits) {
  const LeavingCase cases[] = {
      {"70000", "65535", 65535},
      {"0", "1", 1},
      {"007", "007", 7},  // in range: kept exactly as typed
      {"+5", "+5", 5},
      {"", "", 1},  // no number reads as the clamped zero, which is in range
      {"-", "-", 1},
  };
  for (const LeavingCase& c : cases) {
    // A fresh field per case puts the value back to 6667 and the focus on the other field, where
    // TypeOver starts.
    NewWindow();
    TypeOver(c.typed);
    Leave();
    EXPECT_EQ(edit->text(), c.text) << c.typed.toStdString();
    EXPECT_EQ(edit->Value(), c.value) << c.typed.toStdString();
  }
}

TEST_F(PortField, ExitEventSeesTheValueAsTyped) {
  std::vector<std::int64_t> seen;
  // The handler runs before the limits are applied, so Value gives 70000 here and the text changes
  // to 65535 afterwards.
  edit->OnExit = [&](QObject* sender) {
    EXPECT_EQ(sender, edit);
    seen.push_back(edit->Value());
  };
  TypeOver("70000");
  Leave();
  EXPECT_EQ(seen, std::vector<std::int64_t>{70000});
  EXPECT_EQ(edit->text(), "65535");
}

TEST_F(PortField, AnotherWindowTakingTheInputLeavesTheTypedTextAsItIs) {
  std::vector<std::int64_t> exits;
  edit->OnExit = [&](QObject*) { exits.push_back(edit->Value()); };
  TypeOver("70000");
  {
    // A message box about the value comes up over the field and is closed again.
    QWidget box;
    box.show();
    box.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&box));
    EXPECT_EQ(edit->text(), "70000");
  }
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  EXPECT_TRUE(edit->hasFocus());
  EXPECT_EQ(edit->text(), "70000");
  EXPECT_EQ(edit->selectedText(), "70000") << "back in the field, ready to be typed over";
  // Losing the window's activation is no exit: the handler has not run and the value beyond the
  // limit is still there. The later Tab then makes it run exactly once.
  EXPECT_TRUE(exits.empty());

  Leave();
  EXPECT_EQ(exits, std::vector<std::int64_t>{70000});
  EXPECT_EQ(edit->text(), "65535");
}

TEST_F(PortField, TabSelectsTheWholeTextAndAClickDoesNot) {
  QTest::keyClick(other, Qt::Key_Tab);
  EXPECT_EQ(edit->selectedText(), "6667");
  QTest::keyClick(edit, Qt::Key_Tab, Qt::ShiftModifier);
  EXPECT_TRUE(other->hasFocus());

  QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(30, 10));
  EXPECT_TRUE(edit->hasFocus());
  EXPECT_EQ(edit->selectedText(), "");

  // Puts the focus back so that Tab enters the edit again, this time with automatic selection off.
  other->setFocus();
  edit->SetAutoSelect(false);
  QTest::keyClick(other, Qt::Key_Tab);
  EXPECT_TRUE(edit->hasFocus());
  EXPECT_EQ(edit->selectedText(), "");
}

// ---- wheel

// Turns the wheel over a point of the edit, through its window as the platform delivers it.
void Wheel(TDialSpinEdit* edit, QPoint at, int angle) {
  QWidget* window = edit->window();
  const QPointF local = edit->mapTo(window, at);
  QWheelEvent event(local, window->mapToGlobal(local), QPoint(), QPoint(0, angle), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  // As from the platform (sendEvent would make it synthetic), so that a widget that takes no
  // wheel passes it on to its parent.
  QSpontaneKeyEvent::setSpontaneous(&event);
  // Sent to the native window, not to the edit, so Qt itself picks the widget under the point.
  // That lets the same helper test the wheel over the arrows and the dial.
  QApplication::instance()->notify(window->windowHandle(), &event);
}

TEST_F(PortField, TheWheelStepsAsTheArrowsDo) {
  struct Case {
    const char* what;
    std::int64_t start;
    std::vector<int> angles;  // one wheel event each, 120 a notch
    QString text;
    int steps;  // as announced by OnUpDownChanging
  } cases[] = {
      {"a notch up", 6667, {120}, "6668", 1},
      {"a notch down", 6667, {-120}, "6666", 1},
      {"two notches at once", 6667, {240}, "6669", 2},
      {"half notches add up", 6667, {60, 60}, "6668", 1},
      {"half a notch is no step yet", 6667, {60}, "6667", 0},
      {"back and forth", 6667, {120, -120, -120}, "6666", 3},
      {"at the upper limit", 65535, {120}, "65535", 1},
      {"at the lower limit", 1, {-120}, "1", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new edit also keeps the half notch left over from one case from adding to the next.
    NewWindow();
    edit->SetValue(c.start);
    int steps = 0;
    edit->OnUpDownChanging = [&](QObject* sender, TShiftState, TUDBtnType) {
      EXPECT_EQ(sender, edit);
      ++steps;
    };
    for (const int angle : c.angles) Wheel(edit, QPoint(20, 10), angle);
    EXPECT_EQ(edit->text(), c.text);
    // Counts announcements, not changes: two notches in one event announce 2 steps, and a step
    // held by a limit still announces 1.
    EXPECT_EQ(steps, c.steps);
  }
}

TEST_F(PortField, TheWheelStepsOverTheArrowsAndTheDialToo) {
  // A child's geometry is in the edit's coordinates, which is what Wheel expects.
  Wheel(edit, UpDown()->geometry().center(), 120);
  EXPECT_EQ(edit->text(), "6668");
  Wheel(edit, Dial()->geometry().center(), 120);
  EXPECT_EQ(edit->text(), "6669");
}

TEST_F(PortField, TheWheelOnAReadOnlyFieldSoundsTheAlert) {
  BeepCounter beeps;
  edit->SetReadOnly(true);
  Wheel(edit, QPoint(20, 10), 120);
  EXPECT_EQ(edit->text(), "6667");
  EXPECT_EQ(beeps.Count(), 1);
}

// ---- editing switched off

TEST_F(PortField, EditorDisabledRefusesTypingAndClipboardButNotSteps) {
  BeepCounter beeps;
  QGuiApplication::clipboard()->setText(QStringLiteral("42"));
  edit->SetEditorEnabled(false);
  // Tab still enters the field with editing off; what is refused is changing the text.
  QTest::keyClick(other, Qt::Key_Tab);
  QTest::keyClick(edit, Qt::Key_End);
  QTest::keyClicks(edit, "5+");
  QTest::keyClick(edit, Qt::Key_Backspace);
  // One alert each for the 5, the plus and Backspace.
  EXPECT_EQ(beeps.Count(), 3);
  // With the text selected, a cut or paste that got through would visibly change it; without a
  // selection the cut would have nothing to take.
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
  QTest::keyClick(edit, Qt::Key_X, Qt::ControlModifier);
  QTest::keyClick(edit, Qt::Key_Insert, Qt::ShiftModifier);
  EXPECT_EQ(edit->text(), "6667");
  EXPECT_EQ(beeps.Count(), 3);  // the clipboard is refused without a sound

  QTest::keyClick(edit, Qt::Key_Up);
  EXPECT_EQ(edit->text(), "6668");
  QTest::mouseClick(UpDown(), Qt::LeftButton, {}, QPoint(7, 4));
  EXPECT_EQ(edit->text(), "6669");
  QTest::mousePress(Dial(), Qt::LeftButton, {}, QPoint(4, 10));
  // One pixel up turns the value by one, so the dial also still works while typing is refused.
  QTest::mouseMove(Dial(), QPoint(4, 9));
  QTest::mouseRelease(Dial(), Qt::LeftButton, {}, QPoint(4, 9));
  EXPECT_EQ(edit->text(), "6670");

  edit->SetEditorEnabled(true);
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
  // This also shows that the refused cut left the clipboard alone; otherwise the paste would have
  // brought back 6667.
  EXPECT_EQ(edit->text(), "42");
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(edit->text(), "");
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "42");
}

// A paste is taken whole or not at all: $1A0B contains digits, yet the text stays 6667 and one
// alert sounds for the entire paste. The place of the sign matters, so -5 is taken and 5- refused,
// and a line end is enough to refuse 12.
TEST_F(PortField, APasteIsFilteredLikeTypingIt) {
  struct Case {
    QString pasted;
    QString text;  // after the paste over the whole text
    int beeps;
  };
  const Case cases[] = {
      {"abc", "6667", 1}, {"$1A0B", "6667", 1}, {" 6,697 ", "6667", 1}, {"12\r\n", "6667", 1},
      {"5-", "6667", 1},  {"007", "007", 0},    {"-5", "-5", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pasted.toStdString());
    NewWindow();
    BeepCounter beeps;
    QGuiApplication::clipboard()->setText(c.pasted);
    TypeOver(QString());
    // Gives the field a known text after TypeOver has moved the focus in, so a refused paste shows
    // as an unchanged 6667.
    edit->setText(QStringLiteral("6667"));
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), c.text);
    EXPECT_EQ(beeps.Count(), c.beeps);
  }
}

// Opens the context menu as a right click does and triggers one of its entries.
void TriggerFromContextMenu(TDialSpinEdit* edit, const char* entry) {
  QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(10, 10),
                            edit->mapToGlobal(QPoint(10, 10)));
  QApplication::sendEvent(edit, &request);
  // The menu opens without blocking, so it can be fetched as the active popup once the event has
  // been handled.
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  ASSERT_NE(menu, nullptr);
  // Entries are found by object name, which does not depend on the language of their labels.
  auto* action = menu->findChild<QAction*>(QString::fromLatin1(entry));
  ASSERT_NE(action, nullptr);
  // The entries are expected to be enabled even with editing off; the refusal comes when they are
  // triggered.
  EXPECT_TRUE(action->isEnabled());
  action->trigger();
  // Triggering the action from code does not close the menu, and an open one would remain the
  // active popup for the next call.
  menu->close();
}

TEST_F(PortField, ContextMenuCutAndPasteFollowTheEditingState) {
  BeepCounter beeps;
  QGuiApplication::clipboard()->setText(QStringLiteral("42"));
  edit->setFocus();
  edit->SetEditorEnabled(false);
  edit->selectAll();
  TriggerFromContextMenu(edit, "edit-paste");
  edit->selectAll();
  TriggerFromContextMenu(edit, "edit-cut");
  EXPECT_EQ(edit->text(), "6667");
  // A cut that went through would have replaced 42 with the field's text.
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "42");

  edit->SetEditorEnabled(true);
  edit->selectAll();
  TriggerFromContextMenu(edit, "edit-cut");
  EXPECT_EQ(edit->text(), "");
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "6667");
  edit->setText("1");
  edit->selectAll();
  TriggerFromContextMenu(edit, "edit-paste");
  EXPECT_EQ(edit->text(), "6667");
  // The menu's cut and paste stay silent both when refused and when carried out, like the
  // clipboard keys with editing off.
  EXPECT_EQ(beeps.Count(), 0);
}

TEST_F(PortField, ReadOnlyRefusesStepsWithTheAlertAndIgnoresTheDial) {
  BeepCounter beeps;
  edit->SetReadOnly(true);
  QTest::keyClick(other, Qt::Key_Tab);
  QTest::keyClick(edit, Qt::Key_Up);
  QTest::keyClick(edit, Qt::Key_Down);
  QTest::mouseClick(UpDown(), Qt::LeftButton, {}, QPoint(7, 4));
  // Two keys and one click on the arrows: a refused step sounds the alert each time, unlike the
  // dial below, which ignores the press without a sound.
  EXPECT_EQ(beeps.Count(), 3);

  QTest::mousePress(Dial(), Qt::LeftButton, {}, QPoint(4, 10));
  EXPECT_FALSE(Dial()->IsPressed());
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  // Ten pixels up would give 6677 if the press had started a drag.
  QTest::mouseMove(Dial(), QPoint(4, 0));
  QTest::mouseRelease(Dial(), Qt::LeftButton, {}, QPoint(4, 0));
  EXPECT_EQ(edit->text(), "6667");
  EXPECT_EQ(beeps.Count(), 3);
}

// ---- the dial

struct DragStep {
  QPoint to;  // in the dial button's coordinates
  std::int64_t value;
};

// Each move adds the pixels gone up since the previous one, and the sideways position plays no
// part. Starting at 10, a pointer at -15 has risen 25 in total, so 6667 becomes 6692 whatever the
// path, as long as no limit is hit. Repeating the same point adds nothing.
TEST_F(PortField, DialDragTurnsTheValueByTheVerticalMovement) {
  const DragStep steps[] = {
      {{4, 0}, 6677},     // up 10
      {{4, 5}, 6672},     // down 5
      {{-40, 25}, 6652},  // outside the button, down 20
      {{30, -15}, 6692},  // outside, up 40
      {{30, -15}, 6692},
  };
  QTest::mousePress(Dial(), Qt::LeftButton, {}, QPoint(4, 10));
  EXPECT_TRUE(Dial()->IsPressed());
  for (const DragStep& step : steps) {
    QTest::mouseMove(Dial(), step.to);
    EXPECT_EQ(edit->Value(), step.value) << step.to.y();
    EXPECT_EQ(OverrideShape(), Qt::SplitVCursor);
  }
  QTest::mouseRelease(Dial(), Qt::LeftButton, {}, QPoint(30, -15));
  EXPECT_FALSE(Dial()->IsPressed());
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  // Back at the starting point a drag still running would return to 6667, so an unchanged 6692
  // shows that the release ended it.
  QTest::mouseMove(Dial(), QPoint(4, 10));
  EXPECT_EQ(edit->Value(), 6692);
}

TEST_F(PortField, DialTurnsAreClampedAndWrapAround) {
  edit->SetDialIncrement(100);
  QTest::mousePress(Dial(), Qt::LeftButton, {}, QPoint(4, 10));
  // Down 190 pixels at 100 each is -19000, and 6667 - 19000 = -12333 is raised to the lower limit
  // 1.
  QTest::mouseMove(Dial(), QPoint(4, 200));
  EXPECT_EQ(edit->Value(), 1);
  QTest::mouseRelease(Dial(), Qt::LeftButton, {}, QPoint(4, 200));

  edit->SetMinValue(0);
  // With both limits at 0 the value is not held to 0: the next turn may leave it anywhere in the
  // 64-bit range.
  edit->SetMaxValue(0);
  edit->SetValue(0);
  edit->SetDialIncrement(std::int64_t{1} << 62);
  QTest::mousePress(Dial(), Qt::LeftButton, {}, QPoint(4, 10));
  QTest::mouseMove(Dial(), QPoint(4, 8));  // up 2: 2^63 wraps to the smallest value
  EXPECT_EQ(edit->Value(), kMin64);
  QTest::mouseRelease(Dial(), Qt::LeftButton, {}, QPoint(4, 8));
}

TEST_F(PortField, AnyButtonReleaseEndsTheDrag) {
  QTest::mousePress(Dial(), Qt::LeftButton, {}, QPoint(4, 10));
  QTest::mousePress(Dial(), Qt::RightButton, {}, QPoint(4, 10));  // not a start of its own
  QTest::mouseRelease(Dial(), Qt::RightButton, {}, QPoint(4, 10));
  // The right button's release ends the drag that the left button began, and the cursor is
  // restored with it.
  EXPECT_FALSE(Dial()->IsPressed());
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  QTest::mouseMove(Dial(), QPoint(4, 0));  // the left button is still down
  EXPECT_EQ(edit->Value(), 6667);
  // The late release of the left button finds no drag and must not disturb the cursor again.
  QTest::mouseRelease(Dial(), Qt::LeftButton, {}, QPoint(4, 0));
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(PortField, LosingThePointerEndsTheDrag) {
  QWidget elsewhere;
  elsewhere.setGeometry(400, 400, 50, 50);
  QTest::mousePress(Dial(), Qt::LeftButton, {}, QPoint(4, 10));
  ASSERT_EQ(OverrideShape(), Qt::SplitVCursor);
  elsewhere.show();
  elsewhere.activateWindow();
  // Waiting runs the event loop, in which the edit's window learns that it is no longer active and
  // the drag ends without a release.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
  EXPECT_FALSE(Dial()->IsPressed());
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  QTest::mouseRelease(Dial(), Qt::LeftButton, {}, QPoint(4, 10));
}

// ---- screen readers

TEST_F(PortField, ScreenReadersSeeASpinButtonWithItsValueAndRange) {
  // Qt owns the interface and hands out the same one for the widget, so the test does not delete
  // it.
  QAccessibleInterface* spin = QAccessible::queryAccessibleInterface(edit);
  ASSERT_NE(spin, nullptr);
  EXPECT_EQ(spin->role(), QAccessible::SpinBox);
  EXPECT_EQ(spin->text(QAccessible::Value), "6667");
  QAccessibleValueInterface* value = spin->valueInterface();
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->currentValue().toLongLong(), 6667);
  EXPECT_EQ(value->minimumValue().toLongLong(), 1);
  EXPECT_EQ(value->maximumValue().toLongLong(), 65535);
  QAccessibleTextInterface* text = spin->textInterface();
  ASSERT_NE(text, nullptr) << "the digits are read as text too";
  EXPECT_EQ(text->characterCount(), 4);
  // The end offset is exclusive: positions 1 and 2 of 6667.
  EXPECT_EQ(text->text(1, 3), "66");
}

struct SetByReaderCase {
  const char* name;
  // A variant, as readers may send a number or a text; both forms are tried.
  QVariant sent;
  QString text;
};

// Numbers that fit 64 bits are rounded and then clamped, so 1e6 gives 65535. What cannot become
// such a number leaves the field alone: -1e19 is ignored, not raised to 1.
TEST_F(PortField, AScreenReaderSetsTheValueWithinTheLimits) {
  const SetByReaderCase cases[] = {
      {"within the limits", 7000.0, "7000"},
      {"below", 0.0, "1"},
      {"above", 1e6, "65535"},
      {"a fraction, rounded", 80.6, "81"},
      {"no number", std::nan(""), "6667"},
      {"infinite", std::numeric_limits<double>::infinity(), "6667"},
      {"beyond 64 bits", -1e19, "6667"},
      {"text", QStringLiteral("7000"), "7000"},
      {"text that is no number", QStringLiteral("x"), "6667"},
  };
  for (const SetByReaderCase& c : cases) {
    SCOPED_TRACE(c.name);
    NewWindow();
    QAccessible::queryAccessibleInterface(edit)->valueInterface()->setCurrentValue(c.sent);
    EXPECT_EQ(edit->text(), c.text);
  }
  // The edit of the last case still shows 6667, so the refused 7000 would be visible.
  edit->SetReadOnly(true);
  QAccessible::queryAccessibleInterface(edit)->valueInterface()->setCurrentValue(7000.0);
  EXPECT_EQ(edit->text(), "6667") << "read-only";
}

TEST_F(PortField, ScreenReadersPressTheArrowsAndReadTheDialByName) {
  QAccessibleInterface* spin = QAccessible::queryAccessibleInterface(edit);
  // Three parts from two child widgets: the single arrows widget appears as two buttons, followed
  // by the dial.
  ASSERT_EQ(spin->childCount(), 3);
  struct Part {
    const char* name;
    bool presses;
    // The cases build on each other: the first press gives 6668 and the second returns to 6667.
    // The dial's entry is not compared, as its pass ends before the press.
    QString after;
  };
  const Part parts[] = {
      {"増やす", true, "6668"}, {"減らす", true, "6667"}, {"ダイヤル", false, ""}};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(parts[i].name);
    QAccessibleInterface* part = spin->child(i);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->text(QAccessible::Name), QString::fromUtf8(parts[i].name));
    EXPECT_EQ(part->role(), QAccessible::Button);
    EXPECT_EQ(part->parent(), spin);
    EXPECT_EQ(spin->indexOfChild(part), i);
    // Both the part's rectangle and childAt work in screen coordinates, so the middle can be
    // passed on unchanged.
    const QPoint middle = part->rect().center();
    EXPECT_EQ(spin->childAt(middle.x(), middle.y()), part);
    QAccessibleActionInterface* actions = part->actionInterface();
    if (!parts[i].presses) {
      // Having no action interface and having one without actions both mean that a reader is
      // offered nothing to press.
      EXPECT_TRUE(actions == nullptr || actions->actionNames().isEmpty()) << "a drag, no press";
      continue;
    }
    ASSERT_NE(actions, nullptr);
    actions->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(edit->text(), parts[i].after);
    EXPECT_EQ(UpDown()->Position(), 0) << "released, as after a click";
  }
  EXPECT_FALSE(spin->child(2)->text(QAccessible::Description).isEmpty());
}

}  // namespace
