// The numeric entry control: a one-line edit holding a signed 64-bit integer, with up/down
// arrows and a dial button at its right end. The edit's text is the only store of the value.
#pragma once

#include <QLineEdit>
#include <cstdint>
#include <string>

class TDialSpinEdit : public QLineEdit {
  Q_OBJECT
 public:
  explicit TDialSpinEdit(QWidget* parent = nullptr);

  std::int64_t Value() const;
  void SetValue(std::int64_t value);
  std::int64_t MinValue() const { return FMinValue; }
  void SetMinValue(std::int64_t value) { FMinValue = value; }
  std::int64_t MaxValue() const { return FMaxValue; }
  void SetMaxValue(std::int64_t value) { FMaxValue = value; }
  std::int64_t Increment() const { return FIncrement; }
  void SetIncrement(std::int64_t value) { FIncrement = value; }
  std::int64_t DialIncrement() const { return FDialIncrement; }
  void SetDialIncrement(std::int64_t value) { FDialIncrement = value; }
  const std::string& ZeroSign() const { return FZeroSign; }
  void SetZeroSign(const std::string& value);

 private:
  std::int64_t FMinValue = 0;
  std::int64_t FMaxValue = 0;
  std::int64_t FIncrement = 1;
  std::int64_t FDialIncrement = 1;
  std::string FZeroSign = "0";
};
