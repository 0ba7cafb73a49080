// Files no channel file resembles: too large to load, or more than the memory can take.
#include <QLineEdit>
#include <QPushButton>
#include <filesystem>
#include <new>

#include "WindowHarness.h"
#include "app/ErrorBox.h"
#include "ini/LoadLimit.h"
#include "rtl/IoError.h"
#include "tests/support/Files.h"

namespace {

class HostileFileTest : public WindowHarness {};

TEST_F(HostileFileTest, AFileLargerThanAnyChannelFileIsRefusedBeforeItIsRead) {
  qstest::TTempDir dir;
  const std::string path = dir.Put("huge.qchannel", "[Dest]\r\nName=huge\r\n");
  // Sparse: as large as the bound allows and one byte more, without the bytes on disk.
  std::filesystem::resize_file(path, ini::kMaxChannelFileBytes + 1);
  auto form = NewForm();
  form->Edit1->setText(QStringLiteral("unsaved"));
  dialogAnswers.push_back(QString::fromStdString(path));
  Click(form->Button4);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(
      errors[0].text,
      QStringLiteral("huge.qchannel: ファイルの大きさが上限の 67108864 バイトを超えています。"));
  EXPECT_EQ(form->Edit1->text(), QStringLiteral("unsaved"));

  // At the bound it loads.
  std::filesystem::resize_file(path, ini::kMaxChannelFileBytes);
  errors.clear();
  dialogAnswers.push_back(QString::fromStdString(path));
  Click(form->Button4);
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(form->Edit1->text(), QStringLiteral("huge"));
}

TEST_F(HostileFileTest, RunningOutOfMemoryIsToldInASentence) {
  auto form = NewForm();
  app::Guarded(form.get(),
               [] { throw rtl::EOutOfMemory(rtl::EOutOfMemory::Loading, "/x/a.qchannel"); });
  app::Guarded(form.get(), [] { throw std::bad_alloc(); });
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0].text, QStringLiteral("/x/a.qchannel を読み込むためのメモリが足りません。"));
  EXPECT_EQ(errors[1].text, QStringLiteral("メモリが足りないため、操作を続けられませんでした。"));
}

}  // namespace
