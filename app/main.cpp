#include <QApplication>

#include "app/FProfile.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  TProfileForm form;
  ProfileForm = &form;
  form.show();
  const int result = QApplication::exec();
  ProfileForm = nullptr;
  return result;
}
