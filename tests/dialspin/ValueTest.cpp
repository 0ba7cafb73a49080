// The value held in the spin edit's text: limits, formatting, reading, steps and the filter.
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>
#include <string>
#include <vector>

#include "rtl/Locale.h"
#include "tests/dialspin/SpinTestSupport.h"

namespace {

// Both ends are inclusive: with {1, 65535} a value of 1 or 65535 stands as it is.
struct Limits {
  std::int64_t min;
  std::int64_t max;
};

struct ClampCase {
  Limits limits;
  std::int64_t value;
  std::int64_t expected;
};

// The order of the tests shows only with crossed limits {10, 5}: 7 is above 5 and gives 5 at once,
// without being raised to 10, while 5 is not above 5, falls to the lower test and gives 10.
TEST(DialSpinValue, ClampsWithTheUpperLimitTestedFirst) {
  const ClampCase cases[] = {
      {{0, 0}, kMax64, kMax64},                    // the initial limits mean none
      {{0, 0}, kMin64, kMin64}, {{5, 5}, -7, -7},  // so do any equal limits
      {{1, 65535}, 0, 1},       {{1, 65535}, 65536, 65535}, {{1, 65535}, 6667, 6667},
      {{10, 5}, 7, 5},  // crossed limits: above the upper one gives it, all else the lower
      {{10, 5}, 3, 10},         {{10, 5}, 5, 10},
  };
  for (const ClampCase& c : cases) {
    TDialSpinEdit edit(nullptr);
    edit.SetMinValue(c.limits.min);
    edit.SetMaxValue(c.limits.max);
    EXPECT_EQ(edit.ClampValue(c.value), c.expected)
        << c.limits.min << ".." << c.limits.max << " value " << c.value;
  }
}

TEST(DialSpinValue, StartsAsZeroWithoutLimits) {
  TDialSpinEdit edit(nullptr);
  EXPECT_EQ(edit.text(), "0");
  EXPECT_EQ(edit.Value(), 0);
  EXPECT_EQ(edit.MinValue(), 0);
  EXPECT_EQ(edit.MaxValue(), 0);
  EXPECT_EQ(edit.Increment(), 1);
  EXPECT_EQ(edit.DialIncrement(), 1);
  EXPECT_TRUE(edit.EditorEnabled());
  EXPECT_FALSE(edit.ShowSign());
  EXPECT_EQ(edit.ZeroSign(), "0");
  EXPECT_EQ(edit.Alignment(), taRightJustify);
  // The control's own alignment and the one Qt draws with are separate settings and must agree
  // from the start.
  EXPECT_TRUE(edit.alignment() & Qt::AlignRight);
}

struct WriteCase {
  Limits limits;
  bool showSign;
  std::string zeroSign;
  std::int64_t value;
  QString text;
};

// Clamping comes before formatting, so the sign belongs to the clamped value: -3 within 1 to 65535
// becomes 1 and is shown as "+1", not "-3".
TEST(DialSpinValue, WritingClampsAndFormats) {
  const WriteCase cases[] = {
      {{1, 65535}, false, "0", 6667, "6667"},
      {{1, 65535}, false, "0", 0, "1"},
      {{1, 65535}, false, "0", kMax64, "65535"},
      {{0, 0}, false, "0", kMin64, "-9223372036854775808"},
      {{0, 0}, false, "0", kMax64, "9223372036854775807"},
      {{0, 0}, false, "zero", 0, "0"},  // without the sign the zero text is never shown
      {{0, 0}, true, "0", 5, "+5"},
      {{0, 0}, true, "0", 0, "0"},
      {{0, 0}, true, "0", -5, "-5"},
      {{0, 0}, true, "", 0, ""},
      {{0, 0}, true, "\x83\x5b\x83\x8d", 0, QStringLiteral("ゼロ")},  // code page 932 bytes
      {{1, 65535}, true, "0", -3, "+1"},
  };
  for (const WriteCase& c : cases) {
    TDialSpinEdit edit(nullptr);
    edit.SetMinValue(c.limits.min);
    edit.SetMaxValue(c.limits.max);
    edit.SetShowSign(c.showSign);
    edit.SetZeroSign(c.zeroSign);
    edit.SetValue(c.value);
    EXPECT_EQ(edit.text(), c.text) << "value " << c.value;
  }
}

struct ReadCase {
  Limits limits;
  bool showSign;
  std::string zeroSign;
  QString text;
  std::int64_t value;
};

// The lower limit of 1 makes a failed conversion visible: it reads as zero clamped to 1, whereas
// without limits it reads 0, as "1,5" does. An empty text that is also the zero text gives 0, so
// the zero text must be recognised before that fallback. "$FFFFFFFFFFFFFFFF" fills all 64 bits,
// which is -1 in two's complement.
TEST(DialSpinValue, ReadingConvertsTheTextUnclamped) {
  const ReadCase cases[] = {
      {{1, 65535}, false, "0", "70000", 70000},  // typed above the limit: read as typed
      {{1, 65535}, false, "0", "007", 7},
      {{1, 65535}, false, "0", "", 1},  // no number: the clamped zero
      {{1, 65535}, false, "0", "12a", 1},
      {{1, 65535}, false, "0", "42 ", 1},                   // a trailing blank spoils it
      {{1, 65535}, false, "0", QStringLiteral("１２"), 1},  // full-width digits are no digits
      {{1, 65535}, false, "0", "9223372036854775808", 1},   // beyond 64 bits
      {{0, 0}, false, "0", "  42", 42},
      {{0, 0}, false, "0", "+5", 5},
      {{0, 0}, false, "0", "-9223372036854775808", kMin64},
      {{0, 0}, false, "0", "$FF", 255},
      {{0, 0}, false, "0", "0x1f", 31},
      {{0, 0}, false, "0", "X10", 16},
      {{0, 0}, false, "0", "$FFFFFFFFFFFFFFFF", -1},
      {{0, 0}, false, "0", "1,5", 0},
      {{1, 65535}, true, "0", "0", 0},  // the zero text reads 0 even outside the limits
      {{1, 65535}, true, "", "", 0},
      {{1, 65535}, true, "\x83\x5b\x83\x8d", QStringLiteral("ゼロ"), 0},
      {{1, 65535}, false, "\x83\x5b\x83\x8d", QStringLiteral("ゼロ"), 1},  // only with the sign
  };
  for (const ReadCase& c : cases) {
    TDialSpinEdit edit(nullptr);
    edit.SetMinValue(c.limits.min);
    edit.SetMaxValue(c.limits.max);
    edit.SetShowSign(c.showSign);
    edit.SetZeroSign(c.zeroSign);
    // Setting the text directly bypasses the clamping and formatting of SetValue. It comes last
    // because the sign settings reformat what is shown and could turn "007" into "7" before it is
    // read.
    edit.setText(c.text);
    EXPECT_EQ(edit.Value(), c.value) << c.text.toStdString();
  }
}

TEST(DialSpinValue, LimitsOnlyStoreUntilTheNextWriteOrStep) {
  TDialSpinEdit edit(nullptr);
  ConfigureAsPort(edit);
  edit.SetMinValue(7000);
  EXPECT_EQ(edit.text(), "6667");
  // The step takes 6667 to 6666 and only then meets the new lower limit, which raises it to 7000.
  edit.UpDownClick(&edit, btPrev);
  EXPECT_EQ(edit.text(), "7000");
}

TEST(DialSpinValue, SignSettingsReformatTheValueShown) {
  TDialSpinEdit edit(nullptr);
  edit.SetValue(5);
  edit.SetShowSign(true);
  EXPECT_EQ(edit.text(), "+5");
  edit.SetShowSign(false);
  EXPECT_EQ(edit.text(), "5");

  edit.SetValue(0);
  edit.SetShowSign(true);
  edit.SetZeroSign("\x83\x5b\x83\x8d");
  EXPECT_EQ(edit.text(), QStringLiteral("ゼロ"));
  // The outcome relies on the initial limits, under which unreadable text counts as 0; a lower
  // limit of 1 would make such text read 1.
  edit.SetZeroSign("");
  // The old zero text no longer reads as zero, and text that does not convert reads 0 too.
  EXPECT_EQ(edit.text(), "");
}

// The comparison is made after clamping: 6667 is already shown, 70000 becomes 65535 and counts
// once, and the second 65535 is no change.
TEST(DialSpinValue, ChangeEventOnlyOnARealChange) {
  TDialSpinEdit edit(nullptr);
  ConfigureAsPort(edit);
  int changes = 0;
  // Attached after ConfigureAsPort, so the writes of the setup are not counted.
  edit.OnChange = [&](QObject* sender) {
    EXPECT_EQ(sender, &edit);
    ++changes;
  };
  edit.SetValue(6667);
  edit.SetValue(70000);
  edit.SetValue(65535);  // already shown
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(edit.text(), "65535");

  int announced = 0;
  edit.OnUpDownChanging = [&](QObject*, TShiftState, TUDBtnType) { ++announced; };
  // At the upper limit the step computes 65536 and clamps back to 65535. It is announced all the
  // same, but the text stays put and no change is reported.
  edit.UpDownClick(&edit, btNext);
  EXPECT_EQ(announced, 1);
  EXPECT_EQ(changes, 1);
}

struct StepCase {
  Limits limits;
  std::int64_t increment;
  std::int64_t start;
  TUDBtnType button;
  std::int64_t expected;
};

// The order matters for a start far outside the limits: with -10 to 10, the largest value plus 1
// wraps to the smallest and clamps to -10. Clamping first would give 10, and the step would then
// stay at 10. A negative increment turns the directions round, so btNext takes 6667 to 6666.
TEST(DialSpinValue, StepsWrapThenClamp) {
  const StepCase cases[] = {
      {{1, 65535}, 1, 6667, btNext, 6668},
      {{1, 65535}, 1, 6667, btPrev, 6666},
      {{1, 65535}, 1, 65535, btNext, 65535},
      {{1, 65535}, 1, 1, btPrev, 1},
      {{1, 65535}, 10, 65530, btNext, 65535},
      {{1, 65535}, -1, 6667, btNext, 6666},
      {{0, 0}, 1, kMax64, btNext, kMin64},  // wraps without limits
      {{0, 0}, 1, kMin64, btPrev, kMax64},
      {{0, 0}, kMax64, -2, btPrev, kMax64},  // -2 - max wraps to max
      {{-10, 10}, 1, kMax64, btNext, -10},   // wraps to the smallest, then clamps
  };
  for (const StepCase& c : cases) {
    TDialSpinEdit edit(nullptr);
    edit.SetIncrement(c.increment);
    // The start is written before the limits, which leave the shown text alone; the other way
    // round, a start such as kMax64 would be clamped before the step.
    edit.SetValue(c.start);
    edit.SetMinValue(c.limits.min);
    edit.SetMaxValue(c.limits.max);
    edit.UpDownClick(&edit, c.button);
    EXPECT_EQ(edit.Value(), c.expected) << c.start << (c.button == btNext ? " up" : " down");
  }
}

// The step reads both the value and the increment after its handler returns. The handler resets
// them to 1000 and 100 each time, so the first step gives 1000 + 100 = 1100 and the second 1000 -
// 100 = 900, not 1000.
TEST(DialSpinValue, StepAnnouncesItselfAndReadsTheValueAfterwards) {
  TDialSpinEdit edit(nullptr);
  ConfigureAsPort(edit);
  QObject* sender = nullptr;
  std::vector<TUDBtnType> buttons;
  edit.OnUpDownChanging = [&](QObject* s, TShiftState, TUDBtnType button) {
    sender = s;
    buttons.push_back(button);
    // A handler may change this very step.
    edit.SetIncrement(100);
    edit.SetValue(1000);
  };
  QObject other;
  // The caller passes another object, yet the handler must receive the edit itself as sender.
  edit.UpDownClick(&other, btNext);
  EXPECT_EQ(sender, &edit);
  EXPECT_EQ(edit.Value(), 1100);
  edit.UpDownClick(&edit, btPrev);
  EXPECT_EQ(edit.Value(), 900);
  EXPECT_EQ(buttons, (std::vector<TUDBtnType>{btNext, btPrev}));
}

TEST(DialSpinValue, ReadOnlyStepOnlySoundsTheAlert) {
  BeepCounter beeps;
  TDialSpinEdit edit(nullptr);
  ConfigureAsPort(edit);
  edit.SetReadOnly(true);
  int announced = 0;
  edit.OnUpDownChanging = [&](QObject*, TShiftState, TUDBtnType) { ++announced; };
  edit.UpDownClick(&edit, btNext);
  // The read-only check comes before the announcement, so a refused step reaches no handler.
  EXPECT_EQ(beeps.Count(), 1);
  EXPECT_EQ(announced, 0);
  EXPECT_EQ(edit.text(), "6667");

  edit.SetReadOnly(false);
  // EditorEnabled governs typing, while read-only is what stops a step.
  edit.SetEditorEnabled(false);  // steps do not care
  edit.UpDownClick(&edit, btNext);
  EXPECT_EQ(edit.text(), "6668");
  EXPECT_EQ(beeps.Count(), 1);
}

// The shift state is read from the live input state, so it is observed through real events.
TEST(DialSpinValue, StepReportsTheHeldKeysAndButtons) {
  QWidget window;
  TDialSpinEdit edit(&window);
  window.show();
  std::vector<TShiftState> states;
  edit.OnUpDownChanging = [&](QObject*, TShiftState shift, TUDBtnType) { states.push_back(shift); };

  QTest::keyClick(&edit, Qt::Key_Up);
  // Shift and Ctrl are pressed as keys of their own before the arrow, so that they are really held
  // when the step asks for the state. These presses cause no step and add no entry.
  QTest::keyPress(&edit, Qt::Key_Shift, Qt::ShiftModifier);
  QTest::keyClick(&edit, Qt::Key_Up, Qt::ShiftModifier);
  QTest::keyRelease(&edit, Qt::Key_Shift);
  QTest::keyPress(&edit, Qt::Key_Control, Qt::ControlModifier);
  // This event carries the Alt modifier although no Alt key was pressed, and the expected state is
  // ssCtrl alone.
  QTest::keyClick(&edit, Qt::Key_Down, Qt::ControlModifier | Qt::AltModifier);
  QTest::keyRelease(&edit, Qt::Key_Control);

  QTest::mousePress(&edit, Qt::LeftButton, {}, QPoint(5, 5));
  QTest::keyClick(&edit, Qt::Key_Up);
  // The right button goes down while the left is still held, so the next step reports both,
  // together with ssDouble.
  QTest::mousePress(&edit, Qt::RightButton, {}, QPoint(5, 5));
  QTest::keyClick(&edit, Qt::Key_Up);
  QTest::mouseRelease(&edit, Qt::RightButton, {}, QPoint(5, 5));
  QTest::mouseRelease(&edit, Qt::LeftButton, {}, QPoint(5, 5));

  const std::vector<TShiftState> expected = {
      {}, {ssShift}, {ssCtrl}, {ssLeft}, {ssLeft, ssRight, ssDouble}};
  // A fatal check, because the loop below indexes states by the length of expected and would read
  // past its end if a step were missing.
  ASSERT_EQ(states.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_TRUE(states[i] == expected[i]) << i;
}

struct CharCase {
  bool editorEnabled;
  QString text;
  int selectionStart;
  int selectionLength;  // 0: the caret at selectionStart
  char key;
  bool accepted;
};

// A sign is judged by where the typed character would land, so only a caret or selection starting
// at 0 lets it in. With the editor off, digits, signs and backspace are refused, but Escape and
// Ctrl+C still pass, so the text can be copied though not edited.
TEST(DialSpinValue, CharacterFilter) {
  const CharCase cases[] = {
      {true, "12", 2, 0, '5', true},
      {true, "12", 2, 0, 'a', false},
      {true, "12", 2, 0, ' ', false},
      {true, "12", 2, 0, '.', false},  // also where it is the decimal separator
      {true, "12", 0, 0, '-', true},
      {true, "12", 0, 0, '+', true},
      {true, "12", 1, 0, '-', false},  // a sign after the first character
      {true, "12", 0, 2, '-', true},   // a selection starting at the front
      {true, "12", 1, 1, '+', false},
      {true, "12", 2, 0, '\b', true},
      {true, "12", 2, 0, '\x1b', true},
      {true, "12", 2, 0, '\x16', true},  // Ctrl+V
      {true, "12", 2, 0, '\r', false},   // no line breaks
      {true, "12", 2, 0, '\x7f', false},
      {true, "12", 2, 0, '\x83', false},  // a lead byte: no double-byte characters
      {true, "12", 2, 0, '\xb1', false},
      {false, "12", 2, 0, '5', false},
      {false, "12", 0, 0, '-', false},
      {false, "12", 2, 0, '\b', false},
      {false, "12", 2, 0, '\x1b', true},
      {false, "12", 2, 0, '\x03', true},
  };
  for (const CharCase& c : cases) {
    TDialSpinEdit edit(nullptr);
    edit.setText(c.text);
    edit.SetEditorEnabled(c.editorEnabled);
    // A selection made forwards leaves the caret at its end. For start 0 and length 2 the caret is
    // at 2, and '-' is accepted only because the filter goes by the start of the selection.
    if (c.selectionLength > 0)
      edit.setSelection(c.selectionStart, c.selectionLength);
    else
      edit.setCursorPosition(c.selectionStart);
    // The cast keeps bytes above 0x7F positive in the message: 0x83 prints as 131 even where char
    // is signed.
    EXPECT_EQ(edit.AcceptsChar(c.key), c.accepted)
        << "key " << int(static_cast<unsigned char>(c.key)) << " at " << c.selectionStart
        << (c.editorEnabled ? "" : " (editor off)");
  }
}

TEST(DialSpinValue, TheLocalesDecimalSeparatorPassesButNeverTheFullStop) {
  // The format settings are shared by the whole process, so they are saved here and put back
  // before the results are checked.
  const rtl::TFormatSettings saved = rtl::FormatSettings();
  rtl::TFormatSettings comma = saved;
  comma.DecimalSeparator = ',';
  rtl::SetFormatSettings(comma);
  TDialSpinEdit edit(nullptr);
  const bool acceptsComma = edit.AcceptsChar(',');
  const bool acceptsPoint = edit.AcceptsChar('.');
  edit.SetEditorEnabled(false);
  const bool acceptsCommaWhenOff = edit.AcceptsChar(',');
  rtl::TFormatSettings point = saved;
  point.DecimalSeparator = '.';
  rtl::SetFormatSettings(point);
  // The same edit now refuses the comma it accepted before, which shows that the separator is
  // looked up at each call and not kept from construction.
  edit.SetEditorEnabled(true);
  const bool acceptsCommaUnderPoint = edit.AcceptsChar(',');
  rtl::SetFormatSettings(saved);

  EXPECT_TRUE(acceptsComma);
  EXPECT_FALSE(acceptsPoint);
  EXPECT_FALSE(acceptsCommaWhenOff);
  EXPECT_FALSE(acceptsCommaUnderPoint);
}

TEST(DialSpinValue, AnAlignmentOutsideItsValuesIsAnAssertionFailure) {
  TDialSpinEdit edit(nullptr);
  // Centring differs from the initial right alignment, so the checks after the failure can tell a
  // kept alignment from one reset to its default.
  edit.SetAlignment(taCenter);
  EXPECT_TRUE(edit.alignment() & Qt::AlignHCenter);
  try {
    edit.SetAlignment(static_cast<TAlignment>(3));
    // Reached only if nothing was thrown; without it the test would pass silently.
    ADD_FAILURE() << "no assertion failure";
  } catch (const rtl::EAssertionFailed& failure) {
    const std::string message = failure.what();
    // The message is matched in parts, with no particular line number, so edits to the control
    // that move the assertion do not break the test.
    EXPECT_NE(message.find("FAlignmentが不正です"), std::string::npos) << message;
    EXPECT_NE(message.find("Components/dialspin/DialSpinEdit"), std::string::npos) << message;
    EXPECT_NE(message.find(", line "), std::string::npos) << message;
  }
  // Nothing was lost: the control keeps its alignment.
  EXPECT_EQ(edit.Alignment(), taCenter);
  EXPECT_TRUE(edit.alignment() & Qt::AlignHCenter);
  // A valid alignment still takes effect after the failure.
  edit.SetAlignment(taLeftJustify);
  EXPECT_TRUE(edit.alignment() & Qt::AlignLeft);
}

}  // namespace
