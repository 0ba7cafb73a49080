// A window under test, with the boxes and dialogs a person would answer captured instead.
#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <deque>
#include <memory>
#include <optional>
#include <ostream>
#include <vector>

#include "app/Dialogs.h"
#include "app/ErrorBox.h"
#include "app/FProfile.h"
#include "rtl/HookOverride.h"

// Failures show texts as text.
inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}

// A file's bytes, or nothing when it cannot be read.
QByteArray ReadBytes(const QString& path);
// Makes path hold exactly bytes; fails the test when it cannot.
void WriteBytes(const QString& path, const QByteArray& bytes);

class QListWidget;
class QPushButton;
class QWidget;

// Reaches the window's private parts that tests observe.
struct ProfileFormAccess {
  static profile::TServerCatalogue* ServerList(TProfileForm& form) { return form.ServerList.get(); }
  static void RefreshStartList(TProfileForm& form) { form.RefreshStartList(); }
  static std::string ServersFolder(TProfileForm& form) { return form.ServersFolder(); }
};

struct ShownBox {
  QString caption;
  QString text;
};

class WindowHarness : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A new window, shown and active, as the program entry makes it.
  std::unique_ptr<TProfileForm> NewForm();

  // Types text at the end of a line edit's text, key by key.
  static void Type(QWidget* widget, const QString& text);
  // Replaces a line edit's text as a user would: select all, then type.
  static void Retype(QWidget* widget, const QString& text);
  static void Click(QPushButton* button);

  std::vector<ShownBox> errors;
  std::vector<ShownBox> messages;
  // Answers for the file dialogs, first to last; nullopt cancels.
  std::deque<std::optional<QString>> dialogAnswers;
  // The questions asked, and the answers to give them, first to last (true: Yes).
  std::vector<ShownBox> questions;
  std::deque<bool> questionAnswers;

 private:
  // What a person would answer, captured for the life of the test.
  std::optional<rtl::THookOverride<app::ErrorBoxHook>> errorBoxHook;
  std::optional<rtl::THookOverride<app::MessageHook>> messageHook;
  std::optional<rtl::THookOverride<TFileDialog::Hook>> dialogHook;
  std::optional<rtl::THookOverride<app::QuestionHook>> questionHook;
};

// A window whose channel list the test works, with what the list and the start channel box show.
class ChannelListHarness : public WindowHarness {
 protected:
  void SetUp() override;

  // Adds a channel as typed, through the name field and the add button.
  void Add(const QString& typed);
  // A point in the row where its text is seen, also for a name wider than the list.
  QPoint RowPoint(int row) const;
  QStringList Channels() const;
  QStringList Checked() const;
  QStringList StartList() const;
  QString Selected() const;

  std::unique_ptr<TProfileForm> form;
  QListWidget* list = nullptr;
};
