// The window as other programs meet it: screen readers and automation tools ask its controls from
// a process of their own (tests/win32/Reader.cpp), and the window answers without harm.
#include <windows.h>

#include <string>

#include <gtest/gtest.h>

#include "tests/win32/WindowHarness.h"
#include "win32/WinText.h"

namespace {

using qstest::WriteBytes;

class ReaderTest : public qstest::TWindowFixture {
 protected:
  std::wstring HandleOf(const char* name) {
    return std::to_wstring(reinterpret_cast<INT_PTR>(Control(name)));
  }
};

TEST_F(ReaderTest, AskingTheChannelListForLongNamesFromAnotherProgramHarmsNothing) {
  // Names far longer than the pointer-sized buffer that crosses between processes.
  const std::string path = Folder().File("long.qchannel");
  WriteBytes(path, "[Dest]\r\nName=n\r\n[Channels]\r\nCount=3\r\nName.1=#short\r\nName.2=#" +
                       std::string(1000, 'a') + "\r\nName.3=#" + std::string(10000, 'b') + "\r\n");
  FileAnswers.push_back(win32::Wide(path));
  Click("Button4");
  ASSERT_EQ(ListEntries("CheckListBox1").size(), 3u);
  ASSERT_EQ(ListEntries("CheckListBox1")[2].size(), 10001u);

  EXPECT_EQ(RunReader(L"list " + HandleOf("CheckListBox1") + L" 3"), 0);
  EXPECT_TRUE(IsWindow(Control("CheckListBox1")));
  EXPECT_EQ(ListEntries("CheckListBox1")[1], L"#" + std::wstring(1000, L'a'));
  EXPECT_TRUE(Errors.empty());
}

}  // namespace
